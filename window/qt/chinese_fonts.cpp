#include "chinese_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace tesmora {

QString ChineseFamily(const QString& face) {
    // Resolved here rather than through QFont::insertSubstitutions: a QFont
    // naming a family that is not installed makes Qt ask fontconfig to sort
    // every installed font for stand-ins, several milliseconds for each font
    // of the window at start.
    static const QHash<QString, QStringList> standIns{
        {QStringLiteral("宋体"),
         {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
          QStringLiteral("AR PL SungtiL GB"), QStringLiteral("Noto Serif CJK SC"),
          QStringLiteral("WenQuanYi Zen Hei")}},
        {QStringLiteral("黑体"),
         {QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"),
          QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")}},
    };
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(face);
    if (known != resolved.constEnd()) return *known;

    QString family = face;
    if (!QFontDatabase::hasFamily(face)) {
        for (const QString& candidate : standIns.value(face)) {
            if (QFontDatabase::hasFamily(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    resolved.insert(face, family);
    return family;
}

}  // namespace tesmora
