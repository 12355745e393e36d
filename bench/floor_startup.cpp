// The floor the start-up benchmark compares the program with: the least a Qt
// Widgets program does to show the same data file's codes. It opens price.mdb
// beside itself with its key, reads the 36 codes and shows one empty main
// window of the program's size. Prints the same start-up line as the program
// does with PBX_TRACE_STARTUP=1.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStringList>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

double monotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QStringList readCodes(const QString &file)
{
    QStringList codes;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_key(db, "594706", 6);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT code FROM codes ORDER BY rowid LIMIT 36", -1, &stmt, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                codes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return codes;
}

class FloorWindow : public QMainWindow {
public:
    explicit FloorWindow(double started) : m_started(started) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_painted) {
            m_painted = true;
            const double at = monotonicMs();
            std::fprintf(stderr, "pbxguide startup: first-paint %.3f ms monotonic, %.3f ms after main\n", at,
                         at - m_started);
            std::fflush(stderr);
        }
        QMainWindow::paintEvent(event);
    }

private:
    double m_started;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const double started = monotonicMs();
    QApplication app(argc, argv);
    const QStringList codes =
        readCodes(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("price.mdb")));
    if (codes.size() != 36) {
        std::fprintf(stderr, "floor_startup: cannot read the 36 codes\n");
        return 1;
    }
    FloorWindow window(started);
    window.setFixedSize(1007, 616); // the program's main window
    window.show();
    return app.exec();
}
