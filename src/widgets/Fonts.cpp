#include "widgets/Fonts.h"

#include <QStringList>

QFont MingFont(double pointSize, bool bold) {
    static const QStringList families{QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                                      QStringLiteral("AR PL UMing TW"),
                                      QStringLiteral("Noto Serif CJK TC")};
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
