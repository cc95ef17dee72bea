#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The Ming families in order of preference, narrowed once to those this system has. A family
// that is missing is not free to ask for: each face and script then costs a fontconfig
// fallback search (about 3 M instructions each, four at start-up) before the next family
// is tried. The font database is filled at the first use of any font anyway, so reading its
// family list here costs next to nothing. When none of them is installed, the whole list
// goes to the font system, which may still substitute something suitable.
QStringList MingFamilies() {
    static const QStringList families = [] {
        const QStringList preferred{QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                                    QStringLiteral("AR PL UMing TW"),
                                    QStringLiteral("Noto Serif CJK TC")};
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : preferred) {
            if (installed.contains(family, Qt::CaseInsensitive)) present.append(family);
        }
        return present.isEmpty() ? preferred : present;
    }();
    return families;
}

}  // namespace

QFont MingFont(double pointSize, bool bold) {
    QFont font;
    font.setFamilies(MingFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
