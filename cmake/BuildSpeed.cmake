# What makes a clean build fast enough for CI to build three configurations:
# lld, precompiled Qt headers and unity builds of the libraries.
#
# Precompiled headers. GCC uses a .gch only when the compiling target has the
# same flags, -fPIC or -fPIE, and the same definedness of every macro the
# headers test (qtest.h tests QT_GUI_LIB, QT_WIDGETS_LIB, QT_NETWORK_LIB and
# the QT_TESTCASE_* directories); -Winvalid-pch with -Werror turns any mismatch
# into a build error rather than a silent slow build. So one header is built
# per kind of target and reused by every target of that kind:
#   pbxdomain   Qt Core headers, for the static libraries without Widgets
#   pbxwidgets  the same with Qt Gui and Widgets, for the windows' libraries
#   pbxpch_testcore / pbxpch_testgui (tests/)  the test programs' headers with QtTest
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to build without them
# (and so find a file that misses an include it should have).

option(PBX_FAST_LINKER "Link with lld when the compiler can" ON)
if(PBX_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld PBX_HAVE_LLD)
  if(PBX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Debug information in .dwo files beside the objects: the linker never copies
# it, so the many test programs link in a fraction of the time; gdb reads it
# from there. Not under the sanitizers: their reports read file and line from
# the program itself.
option(PBX_SPLIT_DWARF "Keep debug information out of the linked programs (.dwo files)" ON)
if(PBX_SPLIT_DWARF AND NOT PBX_SANITIZE)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

set(PBX_PCH_STD <algorithm> <array> <functional> <memory> <optional> <span> <string_view> <utility>
  <vector>)
set(PBX_PCH_CORE ${PBX_PCH_STD}
  <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QObject> <QRegularExpression> <QSaveFile> <QSet>
  <QStandardPaths> <QString> <QStringList> <QStringView> <QTextStream> <QTimer>)
set(PBX_PCH_WIDGETS ${PBX_PCH_CORE}
  <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QKeyEvent> <QPainter> <QScreen>
  <QSvgRenderer> <QTextLayout>
  <QAbstractButton> <QApplication> <QDialog> <QFileDialog> <QHeaderView> <QLabel> <QLineEdit>
  <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenu> <QPlainTextEdit> <QPrinter> <QPushButton>
  <QScrollBar> <QStyle> <QSvgWidget> <QTreeWidget> <QWidget>)
set(PBX_PCH_TEST <QProcess> <QSignalSpy> <QTemporaryDir> <QTest>)

# A static library's share of the precompiled headers: KIND is core or widgets.
function(pbx_library_pch target kind)
  if(kind STREQUAL "core")
    set(host pbxdomain)
    set(headers ${PBX_PCH_CORE})
  elseif(kind STREQUAL "widgets")
    set(host pbxwidgets)
    set(headers ${PBX_PCH_WIDGETS})
  else()
    message(FATAL_ERROR "pbx_library_pch: unknown kind ${kind}")
  endif()
  if(target STREQUAL host)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
  # The layers without Widgets have their classes' moc output, if any, in
  # their own sources (pbx_moc_without_pch below).
  if(kind STREQUAL "core")
    pbx_moc_without_pch(${target})
  endif()
endfunction()

# A library compiled a few sources at a time (each batch one compiler run):
# Qt's headers are read and its inline code compiled once per batch. Names
# in anonymous namespaces and static functions must then differ between the
# files of one library (a clash is a build error). A file with a using-
# directive or using-enum at file scope would change the meaning of the files
# after it in its batch, so such a file is compiled on its own.
function(pbx_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    file(STRINGS ${path} usings REGEX "^using (namespace|enum) ")
    if(usings)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A program whose classes' moc output its own sources include gets an empty
# mocs_compilation.cpp from AUTOMOC; with the precompiled header forced in,
# compiling that empty file costs as much as loading the header (seconds per
# program, in every build). Such a file compiles without it.
function(pbx_moc_without_pch target)
  get_target_property(dir ${target} BINARY_DIR)
  set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
