#pragma once

#include <QString>

// Where the proxy core is: the folder "xray-core" under the working directory, as always, and else the one
// beside the client's executable, so that a shortcut that starts the client in another folder still finds
// it.
class CoreExecutable {
public:
    static inline const QString kFolder = QStringLiteral("xray-core");

    // `fileName` inside kFolder, looked for in `workingDirectory` and then `programDirectory`. When it is in
    // neither, the working directory's path, so that the failure to start names the usual place.
    static QString locate(const QString &fileName, const QString &workingDirectory,
                          const QString &programDirectory);
    // The same for the current working directory and the running executable's folder.
    static QString locate(const QString &fileName);
};
