// Polygons cut to a rectangle in the drawing's own coordinates. Qt's SVG
// writer leaves out the painter's clip, so what must stay inside a frame is
// cut before it is drawn: a PNG and an SVG then show the same.
#pragma once

#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace pictures {

// The part of the closed `polygon` inside `box`, to fill (Sutherland and
// Hodgman: a concave polygon may keep edges along the box, which a fill does
// not show). Empty when nothing of it lies inside.
[[nodiscard]] QPolygonF ClipToBox(const QPolygonF& polygon, const QRectF& box);

// The outline of the closed `polygon` inside `box`, as the polylines to
// stroke: the box's own edges are no part of it.
[[nodiscard]] std::vector<QPolygonF> OutlineInBox(const QPolygonF& polygon, const QRectF& box);

}  // namespace pictures
