/*
 * Formats the basic SVG elements as strings and chooses axis steps. Axes combines the rest: it
 * walks the ticks, draws grid lines and numbers for them, then adds the border and both labels.
 */
#include "svg_parts.h"

#include <algorithm>
#include <cmath>

#include "fixed_decimals.h"

namespace tesmora::svg {

std::string N(double x) { return Fixed(x, 2); }

// Rounds span / count up to 1, 2 or 5 times a power of ten, so there are at most about count
// intervals. 700 over 10 is 70, above 5 * 10, and so gives 100. The lower bound keeps log10 away
// from zero.
double NiceStep(double span, int count) {
    const double raw = std::max(span, 1e-9) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

int DecimalsFor(double step) {
    // 0.2 needs 1 decimal, 0.05 needs 2. The small subtraction stops rounding noise from turning
    // the 2 of 0.01 into 3.
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

std::string Text(double x, double y, const std::string& text, const char* anchor, int size,
                 const char* extra) {
    return "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"" + extra + ">" + text + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
           "\" " + style + "/>\n";
}

std::string Axes(const Frame& f, double xStep, double yStep, const std::string& xLabel,
                 const std::string& yLabel, int yLabelX, const char* xTickExtra) {
    std::string s;
    const char* grid = "stroke=\"#dddddd\" stroke-width=\"1\"";
    // Starts at the first multiple of the step inside the range; the tolerance keeps the last tick
    // when repeated addition lands slightly past the end.
    for (double x = std::ceil(f.x0 / xStep) * xStep; x <= f.x1 + xStep * 1e-9; x += xStep) {
        s += Line(f.X(x), f.top, f.X(x), f.bottom, grid);
        s += Text(f.X(x), f.bottom + 18, Fixed(x, DecimalsFor(xStep)), "middle", 12, xTickExtra);
    }
    for (double y = std::ceil(f.y0 / yStep) * yStep; y <= f.y1 + yStep * 1e-9; y += yStep) {
        s += Line(f.left, f.Y(y), f.right, f.Y(y), grid);
        s += Text(f.left - 6, f.Y(y) + 4, Fixed(y, DecimalsFor(yStep)), "end", 12);
    }
    s += "<rect x=\"" + N(f.left) + "\" y=\"" + N(f.top) + "\" width=\"" + N(f.right - f.left) +
         "\" height=\"" + N(f.bottom - f.top) + "\" fill=\"none\" stroke=\"#444444\"/>\n";
    s += Text((f.left + f.right) / 2, f.bottom + 38, xLabel);
    const double middle = (f.top + f.bottom) / 2;
    const std::string at = std::to_string(yLabelX);
    s += "<text x=\"" + at + "\" y=\"" + N(middle) + "\" font-size=\"13\" text-anchor=\"middle\" " +
         "transform=\"rotate(-90 " + at + " " + N(middle) + ")\">" + yLabel + "</text>\n";
    return s;
}

}  // namespace tesmora::svg
