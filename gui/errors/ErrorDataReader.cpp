#include "gui/errors/ErrorDataReader.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHash>

#include "gui/core/BoundedText.h"
#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/FilledText.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ViewResult.h"
#include "platform/StatusCauses.h"

// The catalogue file is a resource of this static library: it must be registered by name.
static void initErrorCatalogueResource() {
    Q_INIT_RESOURCE(errors);
}

namespace ZorivanLorix {

namespace {
const QString kCataloguePath = QStringLiteral(":/errors/ErrorCatalogue.xml");
const QString kGenericCode = QStringLiteral("CB1028");
const QString kBackendMinusOne = QStringLiteral("CB-1");
const QString kMultiStorageCode = QStringLiteral("CB1042");
const QString kMultiStorageVariant = QStringLiteral("CB1042_a");
const QString kNoCodeInHeader = QStringLiteral("CG2001");
const QString kCodeAfterHeaderRightToLeft = QStringLiteral("CG2017");
const char* const kFields[] = {"H", "D", "S", "T"};
// What the window shows of a value: a few lines whatever the record, the device or the server gave, so
// that the catalogue's sentence around it and the dialog's buttons stay in sight.
const int kShownValueColumns = 100;
const int kShownValueLines = 3;
// The refused name is what the user must find and rename, and two names may differ only in their middle:
// it is shown whole, the dialog breaking it over lines. A device's file system holds at most 255 bytes in a
// name, and no character of a name as the back end shows it (a picture for a control character, a kept
// byte for one that is not UTF-8, a wide character of three or four bytes) takes more columns than bytes.
// Only a value longer than any name is shortened, as every other value is.
const int kRefusedNameColumns = 255;

QString parameterOf(const ErrorCode& errorCode, const QString& name) {
    const auto found = errorCode.parameters.find(name);
    return found == errorCode.parameters.end() ? QString() : found->second;
}

QString placeholderOf(const QString& name) {
    return QLatin1Char('[') + name + QLatin1Char(']');
}

bool showsPlaceholder(const ErrorModel& model, const QString& placeholder) {
    for (const QString* text : {&model.header, &model.description, &model.solution}) {
        if (text->contains(placeholder, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A key the loaded translations lack shows its English text, never the key itself.
QString translateKey(const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    const QString translated =
        QCoreApplication::translate(ErrorDataReader::staticMetaObject.className(), utf8.constData());
    if (translated == key)
        return key.section(QStringLiteral("||"), 1);
    return translated;
}

// The characters a name may hold that a backup cannot keep, each in the words of the window's language.
const struct {
    uint codePoint;
    const char* key;
} kCharacterWords[] = {
    {0x09, QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1931||a tab")},
    {0x0A, QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1932||a line break")},
    {0x0D, QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1933||a carriage return")},
    {0x3A, QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1934||a colon")},
};

// A refused character in words: the picture a name shows it as can be an ordinary character too (a tab as
// U+2409), and so can a name that reads the same. Its code point as the back end gives it; a value that
// names none of them is shown as given.
QString characterInWords(const QString& value) {
    bool number = false;
    const uint codePoint = value.trimmed().toUInt(&number);
    if (!number)
        return value;
    for (const auto& character : kCharacterWords) {
        if (character.codePoint == codePoint)
            return translateKey(QString::fromUtf8(character.key));
    }
    if (codePoint >= 0x20)
        return value;
    return translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader",
                                                            "1935||a control character (%1)")))
        .arg(QStringLiteral("U+%1").arg(codePoint, 4, 16, QLatin1Char('0')).toUpper());
}

// The error's values as the window shows them.
ErrorCode shownValues(const ErrorCode& errorCode) {
    ErrorCode shown(errorCode);
    const auto character = shown.parameters.find(QLatin1String(statusCause::refusedCharacter));
    if (character != shown.parameters.end())
        character->second = characterInWords(character->second);
    return shown;
}

QString catalogueKey(const QString& code, const QString& field, const QString& english) {
    return QStringLiteral("LorixErr_") + code + QLatin1Char('_') + field + QStringLiteral("||") + english;
}

// The dialog's button sets by their names in the catalogue, and the Ok that an entry without a set shows.
struct ButtonSets {
    ErrorButton ok;
    std::map<QString, std::list<ErrorButton>> byName;
};

ButtonSets errorButtonSets() {
    const ErrorButton ok{ViewResultOk, translateKey(QString::fromUtf8(
                                           QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1798||Ok")))};
    const ErrorButton cancel{
        ViewResultCancel,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1799||Cancel")))};
    const ErrorButton retry{
        ViewResultRetry,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1802||Retry")))};
    const ErrorButton next{
        ViewResultNext,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1803||Next")))};
    const ErrorButton back{
        ViewResultBack,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1801||Back")))};
    const ErrorButton quit{
        ViewResultQuit,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1800||Quit")))};
    const ErrorButton okAsCancel{
        ViewResultCancel,
        translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP("ZorivanLorix::ErrorDataReader", "1798||Ok")))};
    return {ok,
            {
                {QStringLiteral("Ok"), {ok}},
                {QStringLiteral("Back"), {back}},
                {QStringLiteral("Cancel"), {cancel}},
                {QStringLiteral("Quit"), {quit}},
                {QStringLiteral("Ok-Retry"), {ok, retry}},
                {QStringLiteral("Back-Retry"), {back, retry}},
                {QStringLiteral("Cancel-Retry"), {cancel, retry}},
                {QStringLiteral("Cancel-Back"), {cancel, back}},
                {QStringLiteral("Next-Cancel"), {next, cancel}},
                {QStringLiteral("Ok-Cancel"), {ok, cancel}},
                {QStringLiteral("Ok-Back"), {ok, back}},
                {QStringLiteral("Ok-as-Cancel"), {okAsCancel}},
            }};
}

// The English text of every field of every code ("<code>_<field>"), read first: an entry may use another
// code's key.
QHash<QString, QString> englishTexts(const QDomElement& root) {
    QHash<QString, QString> shared;
    QHash<QString, QString> english; // "<code>_<field>" -> English text
    for (QDomElement e = root.firstChildElement(QStringLiteral("text")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("text")))
        shared.insert(e.attribute(QStringLiteral("id")), e.text());
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("text"))
            continue;
        const QString code = e.attribute(QStringLiteral("code"));
        for (const char* field : kFields) {
            const QDomElement f = e.firstChildElement(QLatin1String(field));
            if (!f.isNull() && !f.hasAttribute(QStringLiteral("from")))
                english.insert(code + QLatin1Char('_') + QLatin1String(field),
                               f.hasAttribute(QStringLiteral("ref"))
                                   ? shared.value(f.attribute(QStringLiteral("ref")))
                                   : f.text());
        }
    }
    return english;
}
} // namespace

ErrorDataReader::ErrorDataReader() {
    initErrorCatalogueResource();
    readCatalogue();
}

ErrorDataReader::~ErrorDataReader() = default;

void ErrorDataReader::readCatalogue() {
    const ButtonSets buttonSets = errorButtonSets();
    QFile file(kCataloguePath);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !readGuardedXml(&file, XmlKind::ProgramFile, document)) {
        GuiLogger::instance()->addEntry(QStringLiteral("Could not parse ") + kCataloguePath);
        return;
    }
    const QDomElement root = document.documentElement();

    const QHash<QString, QString> english = englishTexts(root);

    const QString host = ErrorCatalogueSettings::current()->makerSiteHost();
    const std::map<QString, QString> links = {
        {QStringLiteral("faq"), QStringLiteral("https://") + host + QStringLiteral("/faq/2159")},
        {QStringLiteral("lorix"), QStringLiteral("https://") + host + QStringLiteral("/lorix")},
        {QStringLiteral("blank"), QStringLiteral(" ")},
    };
    for (QDomElement e = root.firstChildElement(QStringLiteral("entry")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("entry"))) {
        const QString code = e.attribute(QStringLiteral("code"));
        QString texts[4];
        for (int i = 0; i < 4; ++i) {
            const QString field = QLatin1String(kFields[i]);
            const QDomElement f = e.firstChildElement(field);
            if (f.isNull())
                continue;
            if (f.attribute(QStringLiteral("plain")) == QLatin1String("true")) {
                texts[i] = f.text();
                continue;
            }
            const QString keyCode = f.attribute(QStringLiteral("from"), code);
            const QString text = english.value(keyCode + QLatin1Char('_') + field);
            if (!text.isEmpty())
                texts[i] = translateKey(catalogueKey(keyCode, field, text));
            if (f.attribute(QStringLiteral("site")) == QLatin1String("after"))
                texts[i] += QLatin1Char(' ') + host + QLatin1Char('.');
        }
        const auto link = links.find(e.attribute(QStringLiteral("link")));
        const auto buttons = buttonSets.byName.find(e.attribute(QStringLiteral("buttons")));
        addErrorEntry(
            code, texts[0], texts[1], texts[2], texts[3], link == links.end() ? QString() : link->second,
            e.attribute(QStringLiteral("kind")).toInt(),
            buttons == buttonSets.byName.end() ? std::list<ErrorButton>{buttonSets.ok} : buttons->second);
    }
}

void ErrorDataReader::addErrorEntry(const QString& code, const QString& header, const QString& description,
                                    const QString& solution, const QString& linkText, const QString& link,
                                    int kind, std::list<ErrorButton> buttons) {
    boost::shared_ptr<ErrorModel> entry(new ErrorModel);
    entry->code = code;
    entry->header = header;
    entry->description = description;
    entry->solution = solution;
    if (!link.isEmpty())
        entry->link = QStringLiteral("<a href=\"") + link.toHtmlEscaped() +
                      QStringLiteral("\" style=\"color: orange\">") + link.toHtmlEscaped() +
                      QStringLiteral("</a>");
    entry->linkText = linkText;
    entry->kind = kind;
    entry->buttons = std::move(buttons);
    m_catalogue[code] = entry;
}

std::list<QString> ErrorDataReader::codes() const {
    std::list<QString> result;
    for (const auto& entry : m_catalogue)
        result.push_back(entry.first);
    return result;
}

boost::shared_ptr<ErrorModel> ErrorDataReader::makeDisplayModel(const boost::shared_ptr<ErrorModel>& entry,
                                                                const QString& codeToShow) const {
    boost::shared_ptr<ErrorModel> model(new ErrorModel(*entry));
    if (codeToShow.isEmpty()) {
        if (entry->code == kCodeAfterHeaderRightToLeft && ErrorCatalogueSettings::current()->isRightToLeft())
            model->header = entry->header + QLatin1Char(' ') + entry->code;
        else if (entry->code != kNoCodeInHeader)
            model->header = entry->header + QStringLiteral(" (") + entry->code + QLatin1Char(')');
    } else {
        model->code = codeToShow;
        model->header = entry->header + QStringLiteral(" (") + codeToShow + QLatin1Char(')');
    }
    return model;
}

void ErrorDataReader::fillValues(ErrorModel& model, const ErrorCode& errorCode) {
    // The file a failure names is shown, where the code's own texts have no place for it.
    const QString file = parameterOf(errorCode, kFileKey);
    bool fileShown = file.isEmpty();
    for (const auto& parameter : errorCode.parameters) {
        if (parameter.second == file && showsPlaceholder(model, placeholderOf(parameter.first)))
            fileShown = true;
    }
    if (!fileShown) {
        model.description += QLatin1Char('\n') + translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP(
                                                     "ZorivanLorix::ErrorDataReader", "1914||File: [FILE]")));
    }
    // A value may come from outside (a device path, a name, a record's value, a back-end text): the
    // dialog shows its start and its end, whatever path brought it here and however long it is, set apart
    // from the catalogue's words, which it cannot reorder. A value that is empty or missing fills nothing:
    // its placeholder stays as the catalogue writes it ("[DRIVE]").
    QList<TextValue> values;
    for (const auto& parameter : errorCode.parameters) {
        if (parameter.second.isEmpty())
            continue;
        const int columns = parameter.first == QLatin1String(statusCause::refusedPart) ? kRefusedNameColumns
                                                                                       : kShownValueColumns;
        values.append(
            {placeholderOf(parameter.first), shortenedInTheMiddle(parameter.second, columns, kShownValueLines,
                                                                  shownTextCap(ShownText::Message))});
    }
    for (QString* text : {&model.header, &model.description, &model.solution})
        *text = filledText(*text, values, TextForm::Plain, Qt::CaseInsensitive);
}

boost::shared_ptr<ErrorModel> ErrorDataReader::getErrorModel(const boost::shared_ptr<ErrorCode>& errorCode) {
    const QString code = errorCode ? errorCode->code : QString();
    boost::shared_ptr<ErrorModel> model;
    auto found = m_catalogue.find(code);
    if (found == m_catalogue.end()) {
        const auto generic = m_catalogue.find(kGenericCode);
        if (generic == m_catalogue.end()) {
            // Only a damaged build lacks the generic entry; the user still learns the code.
            model.reset(new ErrorModel);
            model->code = code;
            model->header = code;
            model->buttons.push_back({ViewResultOk, translateKey(QString::fromUtf8(QT_TRANSLATE_NOOP(
                                                        "ZorivanLorix::ErrorDataReader", "1798||Ok")))});
            return model;
        }
        model = makeDisplayModel(generic->second, code == kBackendMinusOne ? QString() : code);
    } else if (code == kMultiStorageCode && FeatureFlags::get()[FeatureFlags::DisableMultiStorage] &&
               m_catalogue.count(kMultiStorageVariant)) {
        model = makeDisplayModel(m_catalogue[kMultiStorageVariant], QString());
    } else {
        // A failure whose status says why is shown with that cause's own entry, "<code>_<cause in lower
        // case>" (the catalogue's comment): the first cause given that the catalogue has one for.
        auto entry = found;
        for (const QString& key : kStatusCauseKeys) {
            const auto cause = m_catalogue.find(code + QLatin1Char('_') + key.toLower());
            if (errorCode && !parameterOf(*errorCode, key).isEmpty() && cause != m_catalogue.end()) {
                entry = cause;
                break;
            }
        }
        model = makeDisplayModel(entry->second, entry == found ? QString() : code);
    }
    if (errorCode)
        fillValues(*model, shownValues(*errorCode));
    return model;
}

} // namespace ZorivanLorix
