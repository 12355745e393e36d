// Draws every instruction page of every family once on the guide's page
// surface: the page routine's lines and the surface's paint. Picks up every
// page the guide holds, through the families' trees and the topic table.

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"
#include "widgets/PageSurface.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One pass: each family's button, then each page topic of its tree drawn and painted.
int drawAll(GuideWindow &guide, QImage &image)
{
    int pages = 0;
    for (const Family &family : families()) {
        if (auto *button = guide.findChild<QAbstractButton *>(fromView(family.button)))
            button->click();
        for (const NodeGroup &group : familyTree(family)) {
            for (const TreeNode &node : group.nodes) {
                const Topic *topic = findTopic(node.text);
                if (!topic || topic->action != TopicAction::PageRoutine || !findPage(topic->routine))
                    continue;
                guide.ShowTopic(fromView(node.text));
                guide.findChild<PageSurface *>(QStringLiteral("picText"))->render(&image);
                ++pages;
            }
        }
    }
    return pages;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Session session;
    session.FeatureCodes = defaultFeatureCodes();
    QTemporaryDir folder;
    session.programFolder = folder.path();
    GuideWindow guide(session);
    guide.show();
    QCoreApplication::processEvents();
    QImage image(guide.findChild<PageSurface *>(QStringLiteral("picText"))->size(),
                 QImage::Format_ARGB32_Premultiplied);

    // The first pass meets every line for the first time; later passes find
    // fonts, glyphs and line layouts in their caches.
    QElapsedTimer cold;
    cold.start();
    const int pages = drawAll(guide, image);
    const double coldMs = double(cold.nsecsElapsed()) / 1e6;
    std::vector<double> passes;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer clock;
        clock.start();
        drawAll(guide, image);
        passes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(passes.begin(), passes.end());
    std::printf("BENCH pages_all_ms %.1f ms\n", passes[passes.size() / 2]);
    std::printf("BENCH pages_all_first_ms %.1f ms\n", coldMs);
    std::printf("BENCH pages_all_count %d pages\n", pages);
    if (passes[passes.size() / 2] >= 50)
        std::fprintf(stderr, "bench_pages: over its limit of 50 ms\n");
    return 0;
}
