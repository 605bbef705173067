#include "app/gui/field_limits.h"

#include <QLineEdit>

namespace varevor {

QString CutToUtf8Bytes(const QString& text, int maxBytes) {
    QString cut = text;
    while (cut.toUtf8().size() > maxBytes) {
        cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1);
    }
    return cut;
}

void LimitUtf8Bytes(QLineEdit* edit, int maxBytes) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString& text) {
        if (text.toUtf8().size() <= maxBytes) return;
        const int cursor = edit->cursorPosition();
        edit->setText(CutToUtf8Bytes(text, maxBytes));
        edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
    });
}

}  // namespace varevor
