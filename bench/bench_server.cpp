// The register over the site's server: the fill of 10,000 extensions through
// the socket, and the time from one desk's save to another desk's refilled
// register. Runs its own PostgreSQL server, as the tests do.

#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PostgresSandbox.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(int runs, const std::function<double()> &measure)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(measure());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *name, double value, const char *unit)
{
    std::printf("BENCH %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    PostgresSandbox server;
    if (!server.failure().isEmpty())
        qFatal("the benchmark's server does not run: %s", qPrintable(server.failure()));
    int from = 0;
    QString error;
    if (!ServerAdmin::init(server.settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from, &error)
        || !server.addUser(QStringLiteral("carol"), ServerSchema::AdminRole))
        qFatal("cannot set the server up: %s", qPrintable(error));
    server.sql(
        QStringLiteral("INSERT INTO pbxguide.register (kind, number, name, grp) "
                       "SELECT 0, ((i * 7919) % 1000003)::text, 'כהן ישראל ' || i, 'מחלקה ' || (i % 40) "
                       "FROM generate_series(1, 10000) AS i"));

    Session desk;
    desk.store = ServerStore::open(server.settings(QStringLiteral("carol")), {});
    if (!desk.store->unreachable().isEmpty())
        qFatal("cannot reach the server: %s", qPrintable(desk.store->unreachable()));
    // Opening the register is the fill, the sort and the first paint.
    report("server_register_fill_10k_ms",
           median(5,
                  [&] {
                      QElapsedTimer timer;
                      timer.start();
                      RegisterWindow window(desk);
                      window.show();
                      window.repaint();
                      return double(timer.nsecsElapsed()) / 1e6;
                  }),
           "ms");

    // The register open on one desk refills when another desk adds an entry,
    // as the main window has it do.
    RegisterWindow window(desk);
    window.show();
    desk.store->setChangeListener([&](int changes) {
        if (changes & StoreChange::Register)
            window.refill();
    });
    const std::unique_ptr<ServerStore> other =
        ServerStore::open(server.settings(QStringLiteral("carol")), {});
    int round = 0;
    report("server_notify_ms",
           median(7,
                  [&] {
                      const int rows = window.GridData->rows();
                      QElapsedTimer timer;
                      timer.start();
                      other->registers().add(
                          RegisterKind::Extensions,
                          {NoEntry, QStringLiteral("9%1").arg(++round), QStringLiteral("חדש"), {}});
                      while (window.GridData->rows() == rows && timer.elapsed() < 5000)
                          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                      return double(timer.nsecsElapsed()) / 1e6;
                  }),
           "ms");
    return 0;
}
