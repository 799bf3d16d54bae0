#pragma once
// One downloadable package as the account server offers it. All texts pass on unchanged; installXML is
// the install description in the encoded form the server delivered.

#include <QString>

namespace ZorivanLorix {

struct DownloadPackage_T {
    QString id;
    QString index; // only the restore packages carry it
    QString name;
    QString description;
    QString required; // "true": installed with its content
    QString fileSize;
    QString fileSizeUncompressed;
    QString md5;
    QString url;
    QString installXML;
};

} // namespace ZorivanLorix
