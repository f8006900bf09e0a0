#pragma once

#include <string>

// The pieces both plots draw with: numbers, text, lines and axes in SVG.
namespace tesmora::svg {

// Chinese text on any common system: the first of these that is installed,
// in Simplified Chinese, then the other CJK faces, whose Han glyphs serve too,
// then whatever the system's sans-serif falls back to.
inline constexpr const char* Fonts =
    "'Noto Sans CJK SC', 'Source Han Sans SC', 'Source Han Sans CN', 'WenQuanYi Zen Hei', "
    "'WenQuanYi Micro Hei', 'Microsoft YaHei', 'PingFang SC', 'Hiragino Sans GB', SimHei, "
    "'AR PL UMing CN', 'AR PL UKai CN', 'Noto Sans CJK TC', 'Noto Sans CJK JP', "
    "'Noto Sans CJK KR', 'Source Han Sans', 'Droid Sans Fallback', 'Noto Sans SC', "
    "'Noto Serif CJK SC', SimSun, 'MS Gothic', 'Arial Unicode MS', sans-serif";

// A coordinate: two decimals.
std::string N(double x);

// 1, 2 or 5 times a power of ten, so that span holds about count steps.
double NiceStep(double span, int count);

// Decimals that show every multiple of step.
int DecimalsFor(double step);

std::string Text(double x, double y, const std::string& text, const char* anchor = "middle",
                 int size = 13, const char* extra = "");

std::string Line(double x1, double y1, double x2, double y2, const std::string& style);

// Maps figures to the drawing: a linear axis each way.
struct Frame {
    double x0, x1, y0, y1;            // values at the edges
    double left, right, top, bottom;  // pixels
    double X(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
    double Y(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
};

// Grid lines with their labels, and the frame around the panel; the y label
// stands turned at yLabelX, and xTickExtra goes into each x tick's element.
std::string Axes(const Frame& f, double xStep, double yStep, const std::string& xLabel,
                 const std::string& yLabel, int yLabelX, const char* xTickExtra = "");

}  // namespace tesmora::svg
