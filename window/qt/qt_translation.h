#pragma once

#include <QCoreApplication>

namespace tesmora {

// Installs Qt's own Simplified Chinese translation on the application, so
// the texts Qt supplies itself (the message box's 确定, the line edit's
// menu) match the window, whatever the system's language is. Returns false
// when the translation is not installed; Qt's English texts stay then.
bool InstallQtChineseTranslation(QCoreApplication& application);

}  // namespace tesmora
