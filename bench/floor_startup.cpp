// The floor the start-up benchmark compares the program with: the least a Qt
// Widgets program does to show the same data file's codes in a window of this
// kind. It opens price.mdb beside itself with its key, reads the 36 codes and
// shows one main window of the program's size holding what any such window
// draws: a Hebrew label, a right-to-left tree of a few Hebrew nodes and one SVG
// picture. Prints the same start-up line as the program does with
// PBX_TRACE_STARTUP=1.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QSvgWidget>
#include <QTimer>
#include <QTreeWidget>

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
        QMainWindow::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // Stamped, as the program stamps it, once the whole paint has ended.
        QTimer::singleShot(0, this, [this] {
            const double at = monotonicMs();
            std::fprintf(stderr, "pbxguide startup: first-paint %.3f ms monotonic, %.3f ms after main\n", at,
                         at - m_started);
            std::fflush(stderr);
        });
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
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);

    auto *label =
        new QLabel(QString::fromUtf8("\u05d4\u05d5\u05e8\u05d0\u05d5\u05ea \u05d4\u05e4\u05e2\u05dc\u05d4 ")
                       + codes.join(u' '),
                   client);
    label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    label->setLayoutDirection(Qt::RightToLeft);
    label->setGeometry(20, 10, 960, 40);

    auto *tree = new QTreeWidget(client);
    tree->setHeaderHidden(true);
    tree->setLayoutDirection(Qt::RightToLeft);
    tree->setFont(QFont(QStringLiteral("Arial"), 12));
    tree->setGeometry(760, 60, 220, 480);
    for (const char *section :
         {"\u05e9\u05d9\u05d7\u05d5\u05ea", "\u05d7\u05d9\u05d5\u05d2", "\u05ea\u05e6\u05d5\u05d2\u05d4"}) {
        auto *node = new QTreeWidgetItem(tree, {QString::fromUtf8(section)});
        for (int i = 1; i <= 3; ++i)
            new QTreeWidgetItem(node, {QString::fromUtf8(section) + QString::number(i)});
        node->setExpanded(true);
    }

    auto *picture = new QSvgWidget(QStringLiteral(FLOOR_PICTURE), client);
    picture->setGeometry(20, 60, 700, 480);
    window.show();
    return app.exec();
}
