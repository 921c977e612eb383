#pragma once

#include <QString>

// Where the proxy core is: the folder "xray-core" beside the client's executable, and else the one under
// the working directory. Beside the executable first: a folder the client happens to be started in (a
// Downloads folder, say) must not decide which program runs.
class CoreExecutable {
public:
    static inline const QString kFolder = QStringLiteral("xray-core");

    // `fileName` inside kFolder, looked for in `programDirectory` and then `workingDirectory`. When it is in
    // neither, the path beside the program (the working directory's without one), so that the failure to
    // start names the usual place.
    static QString locate(const QString &fileName, const QString &workingDirectory,
                          const QString &programDirectory);
    // The same for the current working directory and the running executable's folder.
    static QString locate(const QString &fileName);
};
