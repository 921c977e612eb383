/*
 * Stores the chosen line as three separate values, so name "A" with region "B" leaves "A-B" under
 * the region key.
 */
#include "core/lines/LineSelection.h"

#include "core/common/AppCommon.h"
#include "core/store/StoreKeys.h"

void saveLineSelection(const QString &address, const QString &idText, const QString &name,
                       const QString &region) {
    AppCommon::setStorage(StoreKeys::kDefLine, address);
    AppCommon::setStorage(StoreKeys::kDefLineId, idText);
    AppCommon::setStorage(StoreKeys::kDefRegion, name + u'-' + region);
}
