#pragma once

#include <QString>

namespace tesmora {

// The installed font family that stands for one of the window's faces ("宋体"
// or "黑体"): the face itself where it is installed, else the first installed
// family of the same style (a Song face for 宋体, a Hei face for 黑体), else
// the face's own name, left to Qt.
QString ChineseFamily(const QString& face);

}  // namespace tesmora
