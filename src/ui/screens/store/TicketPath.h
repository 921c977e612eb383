#pragma once

#include <QPainterPath>
#include <QRectF>

// The ticket outline shared by the coupon card's border and the clip of its coloured face: a rectangle
// with corners of radius 8 and a V-shaped notch in its top and bottom edges centred on x = `notchX`.
QPainterPath ticketPath(const QRectF &box, qreal notchX);
