#pragma once

#include "core/report/Layout.h"

#include <initializer_list>

namespace vrmx::reports::layout {

constexpr int kLine = 200; // height of a line of 9-point text
inline const QString kCurrency = QStringLiteral("\"￥\"#,##0.00");
inline const QString kQuantity = QStringLiteral("#,##0.00");

// The rules of a band as a row of a table: a rule at its foot across the
// width and one down the band at each column edge.
inline void ruleRow(report::Section& s, int width, std::initializer_list<int> edges)
{
    s.hline(0, s.height(), width);
    for (int x : edges)
        s.vline(x, 0, s.height());
}

// A printout's title: bold and underlined, centred across the width.
inline report::Control& title(
    report::Section& s, int top, int width, int height, const QString& text, double points, const QString& name = {})
{
    return s.label(0, top, width, height, text, name).points(points).bold().underline();
}

} // namespace vrmx::reports::layout
