#pragma once
// The error catalogue: every error code with its texts, kind, link and buttons, built from the
// compiled-in ErrorCatalogue.xml in the language active when the reader is made. A lookup returns a
// copy ready for the dialog: the code in the header, the placeholders filled.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <list>
#include <map>

#include "gui/errors/ErrorCode.h"
#include "gui/errors/ErrorModel.h"

namespace ZorivanLorix {

class ErrorDataReader : public QObject {
    Q_OBJECT
public:
    ErrorDataReader();
    ~ErrorDataReader() override;

    virtual boost::shared_ptr<ErrorModel> getErrorModel(const boost::shared_ptr<ErrorCode>& errorCode);

    // The codes in the catalogue, ascending.
    std::list<QString> codes() const;

protected:
    void addErrorEntry(const QString& code, const QString& header, const QString& description,
                       const QString& solution, const QString& linkText, const QString& link, int kind,
                       std::list<ErrorButton> buttons);
    boost::shared_ptr<ErrorModel> makeDisplayModel(const boost::shared_ptr<ErrorModel>& entry,
                                                   const QString& codeToShow) const;

private:
    void readCatalogue();
    // Fills the model's texts with the error's values, as the window shows them.
    static void fillValues(ErrorModel& model, const ErrorCode& errorCode);

    std::map<QString, boost::shared_ptr<ErrorModel>> m_catalogue;
};

} // namespace ZorivanLorix
