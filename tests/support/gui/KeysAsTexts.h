#pragma once
// Shows every text as its translation key while it lives, whatever translator another test of the same
// program left installed: the translator installed last is asked first.

#include <QCoreApplication>
#include <QTranslator>

namespace ZorivanLorix {

class KeysAsTexts : public QTranslator {
public:
    KeysAsTexts() { QCoreApplication::installTranslator(this); }
    ~KeysAsTexts() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override {
        return QString::fromUtf8(sourceText);
    }
};

} // namespace ZorivanLorix
