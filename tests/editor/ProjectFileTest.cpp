// The project file: what a save writes, that it reads back as it was, and that a file anyone
// may have written cannot change, hang or crash the editor.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/JsonFile.h"
#include "core/TextConvert.h"
#include "editor/ProjectFile.h"
#include "tests/editor/EditorPageFixture.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Gives the bytes of a project as they lie on disk: the FF FE mark, then little-endian UTF-16.
std::string Utf16(const std::string& text) { return "\xFF\xFE" + Utf8ToUtf16LeBytes(text); }

// A project text with one video material whose keys are given.
std::string OneVideo(const std::string& materialKeys) {
  // The keys are placed after MatT and FName in the same object. A case that gives one of these
  // again, as "MatT 6" does, therefore has the key in the object twice.
  return R"({"materias":{"LayName":"Layer00","Layer00":{"LayerType":1,"materia":[{"MatT":0,"FName":"/v/a.mp4",)" +
         materialKeys + R"(}]}},"sources":{}})";
}

// Nested(2) gives [[]]. The brackets always match, so the text is well formed however deep it
// goes, and a parser that recursed without a limit would run out of stack.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string ManyLayers(int count) {
  // ManyLayers(2) gives {"materias":{"LayName":"Layer00","L0":{},"L1":{}}}.
  std::string text = R"({"materias":{"LayName":"Layer00")";
  for (int i = 0; i < count; ++i) text += ",\"L" + std::to_string(i) + "\":{}";
  return text + "}}";
}

}  // namespace

TEST(ProjectBytes, EveryFaultIsRefusedWithAReason) {
  // Also the base for the odd-length and cut-short cases. It is accepted at the end of the test,
  // which shows that the other cases are not refused for the frame OneVideo puts around them.
  const std::string good = Utf16(OneVideo(R"("Dur":3000,"SPTime":0,"Speed":3,"Volume":50)"));
  std::string unpaired = Utf16("{\"materias\":{}}");
  // Byte 4 is just after the mark and the opening brace. The length is given because the first
  // byte is zero, which would otherwise end the string at once.
  unpaired.insert(4, "\x00\xD8", 2);  // a high surrogate followed by an ordinary character
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Several cases lie just outside a limit: 86400001 is one millisecond more than 24 hours, speed
  // 7 is one past the fastest, and a cut from 900 lasting 200 ends at 1100 in a source of 1000.
  const Case cases[] = {
      {"empty", ""},
      {"mark only", "\xFF\xFE"},
      {"no mark", Utf8ToUtf16LeBytes(OneVideo(R"("Dur":3000)"))},
      {"odd length", good + "x"},
      {"invalid UTF-16", unpaired},
      {"nesting 100 000 deep", Utf16(Nested(100000))},
      {"Dur 1e300", Utf16(OneVideo(R"("Dur":1e300)"))},
      {"Dur zero", Utf16(OneVideo(R"("Dur":0)"))},
      {"Dur beyond a day", Utf16(OneVideo(R"("Dur":86400001)"))},
      {"Speed a text", Utf16(OneVideo(R"("Dur":1000,"Speed":"fast")"))},
      {"Speed 7", Utf16(OneVideo(R"("Dur":1000,"Speed":7)"))},
      {"MatT 6", Utf16(OneVideo(R"("Dur":1000,"MatT":6)"))},
      {"Volume 101", Utf16(OneVideo(R"("Dur":1000,"Volume":101)"))},
      {"negative start", Utf16(OneVideo(R"("Dur":1000,"SPTime":-5)"))},
      {"cut outside the source", Utf16(OneVideo(R"("Dur":1000,"MaxDur":1000,"lipList":[{"start":900,"duration":200}])"))},
      {"fraction not finite", Utf16(OneVideo(R"("Dur":1000,"BottomCenter_X":1e999)"))},
      {"fraction above one", Utf16(OneVideo(R"("Dur":1000,"BottomCenter_Y":1.5)"))},
      {"font height 0", Utf16(OneVideo(R"("Dur":1000,"font_height":0)"))},
      {"300-byte face", Utf16(OneVideo(R"("Dur":1000,"font_name":")" + std::string(300, 'f') + "\""))},
      {"text of 4097 characters", Utf16(OneVideo(R"("Dur":1000,"FName":")" + std::string(4097, 'x') + "\""))},
      {"LayerType 6", Utf16(R"({"materias":{"LayName":"Layer00","Layer00":{"LayerType":6}}})")},
      {"materia an object", Utf16(R"({"materias":{"LayName":"Layer00","Layer00":{"materia":{}}}})")},
      {"100 000 Layer keys", Utf16(ManyLayers(100000))},
      {"bin not a list", Utf16(R"({"sources":{"source_info":7}})")},
      {"root an array", Utf16("[]")},
      {"cut short", good.substr(0, good.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value root;
    std::string fault;
    EXPECT_FALSE(ParseProjectBytes(c.bytes, root, fault));
    EXPECT_FALSE(fault.empty());
    // After a refusal the document must be empty, so a caller cannot go on with a half-read
    // project.
    EXPECT_TRUE(root.isNull());
  }
  Json::Value root;
  std::string fault;
  EXPECT_TRUE(ParseProjectBytes(good, root, fault)) << fault;
  // Missing keys keep their defaults: a bare document is a project with nothing in it.
  EXPECT_TRUE(ParseProjectBytes(Utf16("{}"), root, fault)) << fault;
}

TEST(ProjectBytes, ACutAnywhereIsRefused) {
  const std::string good = Utf16(OneVideo(R"("Dur":3000,"SPTime":0,"FName":"第一课 视频.mp4")"));
  for (int i = 1; i <= 10; ++i) {
    // The whole product is divided before the mask applies, which then rounds down to an even
    // byte: for 500 bytes, i = 1 gives 45 and then 44. The cut falls between code units, so the
    // refusal comes from the incomplete text and not from an odd length.
    const size_t at = good.size() * i / 11 & ~size_t{1};
    SCOPED_TRACE(at);
    Json::Value root;
    std::string fault;
    EXPECT_FALSE(ParseProjectBytes(good.substr(0, at), root, fault));
  }
}

TEST(ProjectBytes, OnlyARegularFileOfBoundedSizeIsRead) {
  const fs::path folder = MakeTempDir("project-kinds");
  const fs::path fifo = folder / "pipe.vmv";
  // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a reader that
  // did not guard against this would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = folder / "huge.vmv";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "\xFF\xFE";
  }
  // Growing the file this way gives it its size without writing 70 MB of data.
  fs::resize_file(huge, 70ull * 1024 * 1024);
  struct Case {
    const char* name;
    fs::path path;
  };
  const Case cases[] = {{"FIFO", fifo}, {"folder", folder}, {"70 MB", huge}, {"missing", folder / "none.vmv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value root;
    std::string fault;
    EXPECT_FALSE(ReadProjectFile(c.path, root, fault));
  }
}

// ---- the page: save and open ----

class ProjectFileTest : public EditorPageFixture {
 protected:
  // One material of every kind, with Chinese names and text, and the bin.
  void Fill() {
    // The Chinese names with spaces take both paths and texts through the UTF-16 conversion.
    // Picture and sound exist as tiny files, while the video and the dubbing name files that are
    // never created, so placing a material must not depend on its source being there.
    const fs::path folder = MakeTempDir("项目素材");
    const fs::path picture = folder / "黑板 图片.png";
    const fs::path sound = folder / "朗读 声音.mp3";
    WriteFileBytes(picture, "png");
    WriteFileBytes(sound, "mp3");
    ASSERT_GE(Track(kLayerVideo)->AddVideo((folder / "第一课.mp4").string(), 0, 4000, 640, 360), 0);
    // Starts where the 4000 ms video ends, so the video track ends at 6000. The test with the
    // killed saver relies on that number.
    ASSERT_GE(Track(kLayerVideo)->AddPicture(picture.string(), 4000, 2000, 800, 600), 0);
    ASSERT_GE(Track(kLayerTransition)->AddTransition(kMaterialFade, "/fx/drdc.mp4", 0, 1000), 0);
    ASSERT_GE(Track(kLayerTransition)->AddTransition(kMaterialMosaic, "/fx/msk.mp4", 2000, 1000), 0);
    LOGFONTW font{};
    font.lfHeight = -28;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "文泉驿微米黑");
    ASSERT_GE(Track(kLayerSubtitle)->AddText("同学们好，今天学习勾股定理 ✓", 500, 2500, font, RGB(255, 0, 0), 0.5f, 0.9f, 300, 40), 0);
    ASSERT_GE(Track(kLayerDubbing)->AddAudio((folder / "配音 一.mp3").string(), 1000, 1500, 3, 0), 0);
    ASSERT_GE(Track(kLayerAudio)->AddAudio(sound.string(), 0, 3000, 4, 0), 0);
    page->GetListPanel().ImportFiles({picture.string(), sound.string()});
  }

  std::string Saved(const std::string& name) {
    const fs::path path = m_folder / name;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(page->SaveProject(path));
    return ReadFileBytes(path);
  }

  // Open through the tool bar's button, the dialog answered with the path.
  void OpenThroughPanel(const fs::path& path) {
    // The answer stays installed until it is replaced, so it is cleared again after the import.
    platform::ui::SetFileDialogAnswer([path](const std::vector<FileDialogFilter>&) { return path.string(); });
    page->GetMainPanel().OnImportProject();
    platform::ui::SetFileDialogAnswer({});
  }

  // Drops the lines that hold a drawn rectangle or the selection state and keeps the rest, so that
  // two saves can be compared without them. This relies on the writer putting each key on a line
  // of its own.
  static std::string WithoutDrawnPlaces(std::string bytes) {
    const std::string text = Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
    std::string kept;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find('\n', from);
      // A last line without a line break is taken up to the final character; from then becomes the
      // text's size and the loop ends.
      if (end == std::string::npos) end = text.size() - 1;
      const std::string line = text.substr(from, end - from + 1);
      if (line.find("\"CurRec_") == std::string::npos && line.find("\"MatS\"") == std::string::npos) kept += line;
      from = end + 1;
    }
    return kept;
  }

  // Each test gets a new folder, which the count of left-over files after a failed save depends
  // on.
  fs::path m_folder = MakeTempDir("projects");
};

TEST_F(ProjectFileTest, SaveLoadSaveKeepsEveryMaterialAndCharacter) {
  Fill();
  platform::ui::testing::ProcessMessages();
  const std::string first = Saved("一.vmv");
  ASSERT_GE(first.size(), 4u);
  // The mark and then an opening brace in UTF-16. The length is given because the last byte is
  // zero and would be lost from a plain literal.
  EXPECT_EQ(first.substr(0, 4), std::string("\xFF\xFE\x7B\x00", 4));
  Json::Value root;
  std::string fault;
  ASSERT_TRUE(ParseProjectBytes(first, root, fault)) << fault;
  std::string strings;
  // The lambda calls itself, so it needs a named std::function. It gathers the string values at
  // any depth, but not the keys.
  std::function<void(const Json::Value&)> collect = [&](const Json::Value& v) {
    if (v.isString()) strings += v.asString() + "\n";
    if (v.isArray() || v.isObject()) {
      for (const Json::Value& child : v) collect(child);
    }
  };
  collect(root);
  for (const char* text : {"同学们好，今天学习勾股定理 ✓", "文泉驿微米黑", "黑板 图片.png", "配音 一.mp3", "第一课.mp4"}) {
    EXPECT_NE(strings.find(text), std::string::npos) << text;
  }

  ASSERT_TRUE(page->LoadProject(m_folder / "一.vmv"));
  const std::string second = Saved("二.vmv");
  // Where a block was last drawn and whether it was selected are not read back.
  EXPECT_EQ(WithoutDrawnPlaces(second), WithoutDrawnPlaces(first));
  ASSERT_TRUE(page->LoadProject(m_folder / "二.vmv"));
  // Both saves follow a load, so nothing needs to be left out and the bytes must match exactly. If
  // loading and saving altered anything a little each time, it would show here.
  EXPECT_EQ(Saved("三.vmv"), second);
  EXPECT_EQ(page->GetListPanel().GetBin().FindItemByPath((m_folder.parent_path() / "x").string()), nullptr);
  EXPECT_EQ(Timeline().GetHistory().Undo(), false) << "loading leaves nothing to undo";
}

// The page keeps the room for a project's bytes from one save to the next.
TEST_F(ProjectFileTest, ASmallerProjectSavedAfterABiggerOneHasOnlyItsOwnBytes) {
  Fill();
  for (int i = 0; i < 200; ++i) {
    // With a length of 1500 every 2000 ms the blocks never overlap: the first runs from 3000 to
    // 4500 and the next starts at 5000. The dubbing placed by Fill ends at 2500, before them.
    ASSERT_GE(Track(kLayerDubbing)->AddAudio("/录音/Mic_" + std::to_string(i) + ".mp3", 3000 + i * 2000, 1500, 3, 0), 0);
  }
  platform::ui::testing::ProcessMessages();
  const std::string big = Saved("大.vmv");
  Timeline().ClearAllTracks();
  ASSERT_GE(Track(kLayerVideo)->AddPicture("/p/小 图.png", 0, 2000, 640, 480), 0);
  const std::string small = Saved("小.vmv");
  // The second project has to be shorter, or bytes left from the first could not stick out behind
  // it.
  ASSERT_LT(small.size(), big.size());
  // Read back and written by the library alone, the text comes out the same.
  for (const std::string* bytes : {&big, &small}) {
    Json::Value root;
    ASSERT_TRUE(ParseJsonText(Utf16LeBytesToUtf8(std::string_view(*bytes).substr(2)), root));
    // Left-over bytes of the bigger project would still be in the saved text but not in the one
    // written anew, so the two would differ.
    EXPECT_EQ(*bytes, "\xFF\xFE" + Utf8ToUtf16LeBytes(JsonToText(root)));
  }
}

TEST_F(ProjectFileTest, AnEmptySubtitleTrackIsWrittenAsNull) {
  Track(kLayerVideo)->AddPicture("/p/a.png", 0, 2000, 640, 480);
  const std::string text = Utf16LeBytesToUtf8(std::string_view(Saved("a.vmv")).substr(2));
  Json::Value root;
  ASSERT_TRUE(ParseJsonText(text, root));
  const Json::Value& layers = root["materias"];
  bool sawSubtitle = false;
  for (const std::string& key : layers.getMemberNames()) {
    // The layer names are stored beside the layers as a plain string, and looking up a key in a
    // string value is an error in the JSON library, so the type is checked first.
    if (layers[key].isObject() && layers[key]["LayerType"].asInt() == kLayerSubtitle) {
      sawSubtitle = true;
      EXPECT_TRUE(layers[key]["materia"].isNull());
    }
  }
  // Without this the test would pass if no subtitle layer had been written at all.
  EXPECT_TRUE(sawSubtitle);
  // Reading a missing key also gives null, so the text itself is searched to show that the key was
  // really written.
  EXPECT_NE(text.find("\"materia\" : null"), std::string::npos);
}

TEST_F(ProjectFileTest, ABadFileShowsTheBoxAndChangesNothing) {
  Fill();
  const std::string before = Saved("before.vmv");
  const fs::path fifo = m_folder / "pipe.vmv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string bytes;  // empty: the FIFO
  };
  // Dividing by 3 and then doubling always gives an even number, so the shortened project breaks
  // between code units. In the last case the first layer is valid and the second is not: a loader
  // that applied layers as it read them would have changed the timeline before meeting the length
  // of -1.
  const Case cases[] = {
      {"FIFO", {}},
      {"BOM only", "\xFF\xFE"},
      {"cut short", before.substr(0, before.size() / 3 * 2)},
      {"Speed a text", Utf16(OneVideo(R"("Dur":1000,"Speed":"fast")"))},
      {"a bad material after good ones",
       Utf16(R"({"materias":{"LayName":"Layer00|Layer02","Layer00":{"LayerType":1,"materia":[{"MatT":2,"Dur":1000,"SPTime":0}]},)"
             R"("Layer02":{"LayerType":2,"materia":[{"MatT":5,"Dur":-1}]}},"sources":{"source_info":[]}})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The FIFO case keeps this path; the others write their bytes to a regular file and open that.
    fs::path path = fifo;
    if (!c.bytes.empty() || std::string(c.name) != "FIFO") {
      path = m_folder / "bad.vmv";
      WriteFileBytes(path, c.bytes);
    }
    host.log.clear();
    OpenThroughPanel(path);
    // The log was cleared just before, so comparing the whole list shows that exactly one box
    // appeared and nothing else was logged.
    EXPECT_EQ(host.log, std::vector<std::string>{"info " + Text("str_msg_openfailed")});
    // Saving again and comparing bytes covers the tracks and the bin in one check.
    EXPECT_EQ(Saved("after.vmv"), before);
  }
}

TEST_F(ProjectFileTest, AFifoNamedInAProjectShowsAsMissing) {
  const fs::path fifo = m_folder / "声音.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Json::Value root;
  // The reference stays valid while LayName is added, because the JSON library keeps members in a
  // map whose entries do not move.
  Json::Value& layer = root["materias"]["Layer05"];
  root["materias"]["LayName"] = "Layer00|Layer02|Layer03|Layer04|Layer05";
  layer["LayerType"] = kLayerAudio;
  Json::Value material;
  material["MatT"] = kMaterialAudio;
  material["FName"] = fifo.string();
  material["Dur"] = 2000;
  material["SPTime"] = 0;
  layer["materia"].append(material);
  // A null entry is appended first and turns into an object when its first key is set on the next
  // line.
  root["sources"]["source_info"].append(Json::Value());
  root["sources"]["source_info"][0]["FilePath"] = fifo.string();
  ASSERT_TRUE(WriteJsonFile(m_folder / "fifo.vmv", root));
  // Opening it must not wait for a writer of the FIFO, in the page or in a worker.
  ASSERT_TRUE(page->LoadProject(m_folder / "fifo.vmv"));
  // Gives background work that may touch the source time to run, so a wait on the FIFO would show
  // up here.
  platform::ui::testing::RunFor(300);
  CLayer* audio = Track(kLayerAudio);
  // The material stays on its track although its source cannot be used, so opening the project
  // loses nothing the user placed.
  ASSERT_EQ(audio->GetMaterialCount(), 1u);
  EXPECT_FALSE(audio->GetMaterials().front()->IsSourceUsable());
}

TEST_F(ProjectFileTest, ASaveCutShortByAFullDiskLeavesThePreviousProjectWhole) {
  Fill();
  const std::string before = Saved("kept.vmv");
  // A file-size limit makes every write past 100 bytes fail, as a full disk would.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Passing the limit raises SIGXFSZ, which by default kills the process. It must be ignored
  // before the limit is lowered, so that the write returns an error instead.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
  // soft limit again afterwards.
  tight.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The result is kept and checked later, so that the limit and the signal are restored before the
  // test framework may have to write a failure to a file.
  const bool saved = page->SaveProject(m_folder / "kept.vmv");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(m_folder / "kept.vmv"), before);
  std::size_t others = 0;
  // Counts whatever lies beside the project, for instance a partly written file.
  for (const auto& entry : fs::directory_iterator(m_folder)) others += entry.path().filename() == "kept.vmv" ? 0 : 1;
  EXPECT_EQ(others, 0u) << "no temporary file is left behind";
}

TEST_F(ProjectFileTest, ASaverKilledMidWriteLeavesThePreviousProjectWhole) {
  Fill();
  const std::string before = Saved("kept.vmv");
  // The project has to differ from the saved one; otherwise an untouched file and a replaced one
  // would look the same.
  Track(kLayerVideo)->AddPicture("/p/板书 二.png", 6000, 3000, 640, 480);
  // The child's save is killed by the kernel at its first write past 100 bytes (the default
  // action of the file-size signal), mid-way through the new project's bytes: nothing of the
  // saver's own clean-up runs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child works on its own copy of the process, so the lowered limit and the signal setting
    // do not reach the parent and need no restoring.
    rlimit tight{};
    ::getrlimit(RLIMIT_FSIZE, &tight);
    tight.rlim_cur = 100;
    std::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &tight);
    page->SaveProject(m_folder / "kept.vmv");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that reached its _exit was never stopped, and the comparison below would then say
  // nothing about an interrupted save.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ran to its end: status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadFileBytes(m_folder / "kept.vmv"), before);
  // The old project still opens, and the next save replaces it whole.
  ASSERT_TRUE(page->LoadProject(m_folder / "kept.vmv"));
  // 6000 is the end of the picture placed by Fill. The picture added before the fork would have
  // made it 9000, so this is the old project.
  EXPECT_EQ(Track(kLayerVideo)->GetEndTime(), 6000);
  // Whatever the killed saver left in the folder must not stop this save from succeeding.
  EXPECT_EQ(Saved("kept.vmv"), before);
}
