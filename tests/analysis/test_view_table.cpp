#include "analysis/view_table.h"

#include <QtTest>

#include <set>

// The table of views: what the settings, the menu, the maps and the exports
// read from it must agree with the menu order and with each other.
class TestViewTable : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void pagesRoundTrip();
  void partnersAreMutualAcrossDimensions();
  void mapSizes();
  void mapViewOfSize_data();
  void mapViewOfSize();
  void captions();
};

void TestViewTable::pagesRoundTrip()
{
  std::set<int> pages;
  for (const ViewEntry& e : ViewTable()) {
    QCOMPARE(ViewOfPage(e.page), std::optional<ViewKind>(e.kind));
    QCOMPARE(&ViewInfo(e.kind), &e);
    pages.insert(e.page);
  }
  QCOMPARE(pages.size(), std::size_t(ViewKindCount));
  QCOMPARE(*pages.begin(), 1);
  QCOMPARE(*pages.rbegin(), ViewKindCount);
  // A stored page outside the menu names no view.
  for (int page : {0, -1, 9, 100})
    QVERIFY(!ViewOfPage(page));
}

void TestViewTable::partnersAreMutualAcrossDimensions()
{
  int withPartner = 0;
  for (const ViewEntry& e : ViewTable()) {
    QCOMPARE(e.partner.has_value(), e.isMap());
    if (!e.partner)
      continue;
    ++withPartner;
    const ViewEntry& p = ViewInfo(*e.partner);
    QCOMPARE(p.partner, std::optional<ViewKind>(e.kind));
    QVERIFY(p.is3D != e.is3D);
    QCOMPARE(p.layout, e.is3D ? ViewLayout::Contour : ViewLayout::Surface);
    QCOMPARE(p.exportChart, e.is3D ? ExportChart::MapContour : ExportChart::MapSurface);
    // The partner shows the same map.
    const CustomGrid grid{17, 5, 2, 3};
    QCOMPARE(ViewMapSize(p.kind, grid).lines, ViewMapSize(e.kind, grid).lines);
    QCOMPARE(ViewMapSize(p.kind, grid).columns, ViewMapSize(e.kind, grid).columns);
  }
  QCOMPARE(withPartner, 6);
}

void TestViewTable::mapSizes()
{
  // {columns, lines} by view in menu order, with a custom grid of 17 x 5.
  const QList<std::pair<int, int>> expected{{1, 1},  {1, 1},  {12, 3}, {12, 6},
                                            {12, 3}, {12, 6}, {17, 5}, {17, 5}};
  for (const ViewEntry& e : ViewTable()) {
    const MapSize s = ViewMapSize(e.kind, {17, 5, 1, 1});
    QCOMPARE(std::make_pair(s.columns, s.lines), expected[e.page - 1]);
    QCOMPARE(e.customGrid, e.page >= 7);
  }
  // The fixed surfaces' depth gives square cells: 3 of 12 lines is 25 percent.
  QCOMPARE(ViewInfo(ViewKind::Surface3x12).fixedDepthPercent, 25);
  QCOMPARE(ViewInfo(ViewKind::Surface6x12).fixedDepthPercent, 50);
}

void TestViewTable::mapViewOfSize_data()
{
  QTest::addColumn<bool>("surface");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("columns");
  QTest::addColumn<ViewKind>("view");
  QTest::newRow("3x12 contour") << false << 3 << 12 << ViewKind::Contour3x12;
  QTest::newRow("6x12 surface") << true << 6 << 12 << ViewKind::Surface6x12;
  QTest::newRow("12x3 is custom") << false << 12 << 3 << ViewKind::ContourCustom;
  QTest::newRow("6x13 is custom") << true << 6 << 13 << ViewKind::SurfaceCustom;
}

void TestViewTable::mapViewOfSize()
{
  QFETCH(bool, surface);
  QFETCH(int, lines);
  QFETCH(int, columns);
  QFETCH(ViewKind, view);
  const ViewKind v =
      MapViewOfSize(surface ? ViewLayout::Surface : ViewLayout::Contour, lines, columns);
  QCOMPARE(v, view);
  if (!ViewInfo(v).customGrid) {
    const MapSize s = ViewMapSize(v, {});
    QCOMPARE(std::make_pair(s.lines, s.columns), std::make_pair(lines, columns));
  }
}

void TestViewTable::captions()
{
  const QStringList expected{"Linear chart",      "Circular chart",  "Contour plot 3x12",
                             "Contour plot 6x12", "3D surface 3x12", "3D surface 6x12",
                             "Contour (custom)",  "Surface (custom)"};
  QStringList captions;
  for (const ViewEntry& e : ViewTable()) {
    captions << ViewCaption(e.kind);
    // One accelerator mark per item.
    QCOMPARE(QString::fromLatin1(e.menuText).count(u'&'), 1);
  }
  QCOMPARE(captions, expected);
}

QTEST_APPLESS_MAIN(TestViewTable)
#include "test_view_table.moc"
