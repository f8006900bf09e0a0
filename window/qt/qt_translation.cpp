#include "qt_translation.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace tesmora {

bool InstallQtChineseTranslation(QCoreApplication& application) {
    // The application owns the translator; it must live as long as the
    // texts are looked up.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace tesmora
