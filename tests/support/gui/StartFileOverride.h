#pragma once
// The program's one start-file reader, whichever test made it first, reads the given file until the
// override goes; then it reads none again.

#include <QString>

#include "gui/core/StartFileReader.h"

namespace ZorivanLorix {

class StartFileOverride {
public:
    explicit StartFileOverride(const QString& path) : m_reader(StartFileReader::instance(QString())) {
        *m_reader = StartFileReader(path);
        m_reader->parse();
    }
    ~StartFileOverride() { *m_reader = StartFileReader(QString()); }
    StartFileOverride(const StartFileOverride&) = delete;
    StartFileOverride& operator=(const StartFileOverride&) = delete;

    StartFileReader* reader() const { return m_reader; }

private:
    StartFileReader* m_reader;
};

} // namespace ZorivanLorix
