/*
 * Turns a file name into a native path by testing two folders in turn; it starts nothing.
 */
#include "platform/CoreExecutable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CoreExecutable::locate(const QString &fileName, const QString &workingDirectory,
                               const QString &programDirectory) {
    const QString relative = kFolder + u'/' + fileName;
    const QString inWorking = QDir(workingDirectory).absoluteFilePath(relative);
    // An empty program folder ends the search here, because QDir takes an empty path as the
    // current directory.
    if (QFileInfo(inWorking).isFile() || programDirectory.isEmpty())
        return QDir::toNativeSeparators(inWorking);
    const QString besideProgram = QDir(programDirectory).absoluteFilePath(relative);
    return QDir::toNativeSeparators(QFileInfo(besideProgram).isFile() ? besideProgram : inWorking);
}

QString CoreExecutable::locate(const QString &fileName) {
    // applicationDirPath() needs the application object; before that exists, only the working
    // directory is searched.
    return locate(fileName, QDir::currentPath(),
                  QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}
