// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/field_limits.h"

#include <QLineEdit>
#include <QValidator>

namespace varevor {

QString CutToUtf8Bytes(const QString& text, int maxBytes) {
    QString cut = text;
    while (cut.toUtf8().size() > maxBytes) {
        cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1);
    }
    return cut;
}

namespace {

// The line edit asks this after every change, with the cursor just behind
// what was typed, pasted or dropped. Whatever does not fit is taken off the
// inserted text, right before the cursor, so the text that was already in
// the field stays whole wherever the insertion happened.
class Utf8ByteLimit : public QValidator {
public:
    Utf8ByteLimit(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int& pos) const override {
        qsizetype excess = input.toUtf8().size() - maxBytes_;
        while (excess > 0 && pos > 0) {
            // A character outside the first plane is two UTF-16 units.
            const bool pair =
                pos >= 2 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate();
            const int n = pair ? 2 : 1;
            excess -= input.mid(pos - n, n).toUtf8().size();
            input.remove(pos - n, n);
            pos -= n;
        }
        return excess > 0 ? Invalid : Acceptable;
    }

private:
    int maxBytes_;
};

}  // namespace

void LimitUtf8Bytes(QLineEdit* edit, int maxBytes) {
    edit->setValidator(new Utf8ByteLimit(maxBytes, edit));
}

}  // namespace varevor
