#include "LineSelection.h"

#include "common/AppCommon.h"
#include "store/StoreKeys.h"

void saveLineSelection(const QString &address, const QString &idText, const QString &name,
                       const QString &region) {
    AppCommon::setStorage(StoreKeys::kDefLine, address);
    AppCommon::setStorage(StoreKeys::kDefLineId, idText);
    AppCommon::setStorage(StoreKeys::kDefRegion, name + u'-' + region);
}
