// The browser guide: writing the whole site (all four families, the default
// codes) into a folder, the largest page it holds, and the page script's
// answer to a query over the full index in node (bench/web-query.js).

#include "domain/web/Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("site"));
    Web::SiteOptions options;
    options.codes = defaultFeatureCodes();

    // Each round writes over the site before it, as a cron job does.
    std::vector<double> times;
    std::vector<double> builds; // the pages and index alone, without the disk
    qsizetype largest = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const Web::SiteFiles files = Web::buildSite(options);
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
        QString error;
        if (!Web::writeSite(target, files, &error)) {
            std::fprintf(stderr, "bench_web: %s\n", qPrintable(error));
            return 1;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().endsWith(QStringLiteral(".html")))
                largest = std::max(largest, it.value().size());
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(builds.begin(), builds.end());
    std::printf("BENCH web_export_ms %.1f ms\n", times[times.size() / 2]);
    std::printf("BENCH web_build_ms %.1f ms\n", builds[builds.size() / 2]);
    std::printf("BENCH web_largest_html_kb %.1f KB\n", double(largest) / 1024.0);

    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        std::printf("BENCH-SKIPPED web_query_node_ms node is not installed\n");
        return 0;
    }
    QProcess query;
    query.start(node, {QStringLiteral(PBX_WEB_QUERY_SCRIPT), target});
    if (!query.waitForFinished(120000) || query.exitCode() != 0) {
        std::fprintf(stderr, "bench_web: %s\n", query.readAllStandardError().constData());
        return 1;
    }
    std::fputs(query.readAllStandardOutput().constData(), stdout);
    return 0;
}
