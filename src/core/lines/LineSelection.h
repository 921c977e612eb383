#pragma once

#include <QString>

// Stores the chosen line: "defLine" = address, "defLineId" = id text, "defRegion" = name + "-" + region,
// in that order. The writes are started and not awaited; a read issued afterwards sees them.
void saveLineSelection(const QString &address, const QString &idText, const QString &name,
                       const QString &region);
