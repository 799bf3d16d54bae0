#pragma once
// One run of the stand-in package download server (tests/fakes/package_server.py) for a test, and the
// real packages it serves: zip archives of device files with their install description, built in the
// test, with the sizes, digest and encoded description the account server's answers carry.

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>

namespace ZorivanLorix {

// A package as the account server offers it.
struct ServedPackage {
    QString id;
    QString name;
    QString url;
    qint64 fileSize = 0;             // the archive's bytes
    qint64 fileSizeUncompressed = 0; // the files' bytes
    QString md5;                     // of the archive
    QString installXML;              // base64 of the zipped install description

    // The downloadPackage element of a getContentURL or getSoftwareVersion2 answer.
    QString element(const QString& installXmlTag = QStringLiteral("installXml")) const {
        auto e = [](const QString& tag, const QString& text) {
            return QStringLiteral("<%1>%2</%1>").arg(tag, text.toHtmlEscaped());
        };
        return QStringLiteral("<downloadPackage>") + e(QStringLiteral("id"), id) + e(QStringLiteral("name"), name) +
               e(QStringLiteral("description"), name) + e(QStringLiteral("required"), QStringLiteral("true")) +
               e(QStringLiteral("fileSize"), QString::number(fileSize)) +
               e(QStringLiteral("fileSizeUncompressed"), QString::number(fileSizeUncompressed)) +
               e(QStringLiteral("md5"), md5) + e(QStringLiteral("url"), url) + e(installXmlTag, installXML) +
               QStringLiteral("</downloadPackage>");
    }
};

namespace packaging {
inline QString md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
inline void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}
inline QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The folder's files, by their paths below it, into a zip archive.
inline void zip(const QString& folder, const QString& archive) {
    QProcess python;
    python.start(QStringLiteral(LORIX_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import os, sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    for root, _, names in os.walk(sys.argv[1]):\n"
                                 "        for n in sorted(names):\n"
                                 "            p = os.path.join(root, n)\n"
                                 "            z.write(p, os.path.relpath(p, sys.argv[1]))\n"),
                  folder, archive});
    python.waitForFinished(60000);
}
} // namespace packaging

// A package named `name` whose files (device path, bytes) go to the storage `installLocation` names
// (the internal memory unless told): built below `workFolder`, served as <name>.zip from
// `servedFolder` by the package server whose address is `base`.
inline ServedPackage buildServedPackage(const QString& workFolder, const QString& servedFolder, const QString& base,
                                        const QString& id, const QString& name,
                                        const QList<QPair<QString, QByteArray>>& files,
                                        const QString& installLocation = QStringLiteral("storage_for_software")) {
    using namespace packaging;
    const QString source = workFolder + QStringLiteral("/source/") + name;
    qint64 uncompressed = 0;
    QString fileEntries;
    for (const auto& file : files) {
        write(source + QLatin1Char('/') + file.first, file.second);
        uncompressed += file.second.size();
        fileEntries += QStringLiteral("<file file_size=\"%1\" hash_key=\"%2\"><client updateflag=\"0\">%3</client>"
                                      "<local>%3</local></file>")
                           .arg(file.second.size())
                           .arg(md5(file.second), file.first);
    }
    const QString description =
        QStringLiteral("<install version=\"1\"><update install_location=\"%1\" "
                       "update_size=\"%2\"><company>Zorivan</company><name>%3</name><version>1.0</version>"
                       "<update>0</update><uninstall>1</uninstall>%4</update></install>")
            .arg(installLocation)
            .arg(uncompressed)
            .arg(name, fileEntries);
    const QString descriptionFolder = workFolder + QStringLiteral("/description/") + name;
    write(descriptionFolder + QStringLiteral("/install.xml"), description.toUtf8());
    const QString archive = servedFolder + QLatin1Char('/') + name + QStringLiteral(".zip");
    const QString descriptionArchive = workFolder + QStringLiteral("/description/") + name + QStringLiteral(".zip");
    zip(source, archive);
    zip(descriptionFolder, descriptionArchive);
    ServedPackage package;
    package.id = id;
    package.name = name;
    // Download addresses carry a query (the back end refuses one without).
    package.url = base + QLatin1Char('/') + name + QStringLiteral(".zip?package=") + id;
    const QByteArray bytes = read(archive);
    package.fileSize = bytes.size();
    package.fileSizeUncompressed = uncompressed;
    package.md5 = md5(bytes);
    package.installXML = QString::fromLatin1(read(descriptionArchive).toBase64());
    return package;
}

class PackageServerFixture {
public:
    PackageServerFixture() {
        QDir(m_dir.path()).mkpath(QStringLiteral("served"));
        m_process.setProgram(QStringLiteral(LORIX_PYTHON));
        m_process.setArguments({QStringLiteral(LORIX_SOURCE_DIR "/tests/fakes/package_server.py"),
                                QStringLiteral("--root"), m_dir.filePath(QStringLiteral("served")),
                                QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.jsonl"))});
        m_process.start();
        QDeadlineTimer deadline(60000);
        if (m_process.waitForStarted(60000)) {
            while (!m_process.canReadLine() && !deadline.hasExpired() &&
                   m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~PackageServerFixture() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool running() const { return m_port > 0; }
    // The address the account server's package addresses start with.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The request log (one JSON object per request).
    QByteArray requests() const { return packaging::read(m_dir.filePath(QStringLiteral("requests.jsonl"))); }

    // A package served as <name>.zip (see buildServedPackage).
    ServedPackage add(const QString& id, const QString& name, const QList<QPair<QString, QByteArray>>& files,
                      const QString& installLocation = QStringLiteral("storage_for_software")) {
        return buildServedPackage(m_dir.path(), m_dir.filePath(QStringLiteral("served")), base(), id, name, files,
                                  installLocation);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace ZorivanLorix
