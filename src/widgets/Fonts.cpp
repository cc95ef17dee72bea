// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

struct MingFamilies {
    QStringList Families;
    bool Installed = false;
};

// The Ming families in order of preference, narrowed once to those this system has. A family
// that is missing is not free to ask for: each face and script then costs a fontconfig
// fallback search (about 3 M instructions each, four at start-up) before the next family
// is tried. The font database is filled at the first use of any font anyway, so reading its
// family list here costs next to nothing. When none of them is installed, the whole list
// goes to the font system, which may still substitute something suitable.
const MingFamilies& Families() {
    static const MingFamilies families = [] {
        const QStringList preferred{QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                                    QStringLiteral("AR PL UMing TW"),
                                    QStringLiteral("Noto Serif CJK TC")};
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : preferred) {
            if (installed.contains(family, Qt::CaseInsensitive)) present.append(family);
        }
        if (present.isEmpty()) return MingFamilies{preferred, false};
        return MingFamilies{present, true};
    }();
    return families;
}

}  // namespace

QFont MingFont(double pointSize, bool bold) {
    const MingFamilies& ming = Families();
    QFont font = UiFont();
    font.setFamilies(ming.Families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Each of these faces holds Big5 and Latin, every character the program writes, so there
    // is nothing to take from other fonts: without merging Qt skips the two fallback searches
    // (one for Latin, one for Han) that each face would cost at start-up, about 6.6 M
    // instructions. A substituted face may lack characters and keeps merging.
    if (ming.Installed) font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont UiFont() {
    QFont font(QStringLiteral("Sans Serif"), 9);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}
