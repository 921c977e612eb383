// Stores a session in the desktop's keychain the way the client does after a login, so that the client
// started by bench_rest.py opens its home screen instead of the login. Usage: bench_seed_session TOKEN.
// Exits non-zero, saying why, when the keychain refuses it: a client measured on its login screen would be
// reported as the line list.
#include "core/store/KeychainStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: bench_seed_session TOKEN\n";
        return 2;
    }
    KeychainStoreBackend keychain(SecureStore::kServiceName);
    keychain.write(StoreKeys::kUserToken, arguments.at(1), [](const StoreBackend::Result &result) {
        if (result.status != StoreBackend::Status::Ok) {
            QTextStream(stderr) << "bench_seed_session: the keychain refused the session: " << result.error
                                << "\n";
            QCoreApplication::exit(1);
            return;
        }
        QCoreApplication::exit(0);
    });
    return app.exec();
}
