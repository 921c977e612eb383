/*
 * Picks the path of a core file under a fixed folder, from the program's directory or the working
 * directory.
 */
#include "platform/core/CoreExecutable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CoreExecutable::locate(const QString &fileName, const QString &workingDirectory,
                               const QString &programDirectory) {
    const QString relative = kFolder + u'/' + fileName;
    const QString inWorking = QDir(workingDirectory).absoluteFilePath(relative);
    if (programDirectory.isEmpty())
        return QDir::toNativeSeparators(inWorking);
    const QString besideProgram = QDir(programDirectory).absoluteFilePath(relative);
    // The program's directory wins if it has the file, and also if neither has it, so a path comes
    // back even when nothing is installed.
    if (QFileInfo(besideProgram).isFile() || !QFileInfo(inWorking).isFile())
        return QDir::toNativeSeparators(besideProgram);
    return QDir::toNativeSeparators(inWorking);
}

QString CoreExecutable::locate(const QString &fileName) {
    // applicationDirPath() needs an application object; without one the working directory alone is
    // used.
    return locate(fileName, QDir::currentPath(),
                  QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}
