#pragma once
// The optional start file of the command line: a route or contact file to transfer, or a start
// document naming the first page and its address and parameters.

#include <QString>
#include <map>

namespace ZorivanLorix {

class StartFileReader {
public:
    enum Action { Main = 0, Shop = 1, Download = 2, Drf = 4, TransferFile = 5 };

    // The one reader, made by the first call with the start file's path; later calls pass an empty text.
    static StartFileReader* instance(const QString& path);

    explicit StartFileReader(const QString& path);

    // Reads the start file; every failure leaves the defaults (action 0, no URL, no parameters).
    void parse();
    int getAction() const;
    QString getUrl() const;
    QString getPath() const;
    QString getParameter(const QString& key) const;
    // The extra parameters, in ascending key order.
    std::map<QString, QString> getParameters() const { return m_parameters; }
    // The extras go with one request only.
    void clearParameters() { m_parameters.clear(); }

private:
    int m_action = Main;
    QString m_url;
    QString m_path;
    std::map<QString, QString> m_parameters;
    std::map<QString, int> m_actionNames;
};

} // namespace ZorivanLorix
