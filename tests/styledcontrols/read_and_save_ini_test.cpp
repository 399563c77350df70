/*
 * Tests how a form's controls are saved to and read from a UTF-16 INI file. SaveIni writes one
 * section per named control it handles, keyed by the control's name, with its keys depending on
 * the control's kind. It keeps other sections and the lines that come before them. ReadIni puts
 * the values back, or leaves the current state when a value is missing or bad. The fixture
 * installs fake user folders and an invariant format, so that paths become app_drive$ form and
 * numbers and dates are written the same way on every run. Global MEMINI switches choose whether
 * list boxes, check marks and memos are handled, and TearDown turns them all off again.
 */
#include "styledcontrols/ReadAndSaveIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/AdvControls.h"
#include "platform/controls/AdvFilterCombo.h"
#include "platform/controls/ElPack.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/UserFolders.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/styles/MyFrameUnit.h"
#include "tests/support/debug_log_test.h"
#include "tests/support/fuzz_seeds.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::MarkedUtf16Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The program lives at <tmp>/disk/prog/host, and <tmp>/disk is its file
// system's mount point.
class ReadAndSaveIniTest : public testing_support::DebugLogTest {
protected:
    // The log is captured so that tests can search what the INI code wrote to it.
    ReadAndSaveIniTest() : DebugLogTest("cv_readandsaveini_") {}
    void SetUp() override {
        DebugLogTest::SetUp();
        // The program path decides which folder and drive the INI helpers treat as the program's
        // own.
        fake_.program = NameOf("disk/prog/host");
        fake_.documents = NameOf("docs");
        // Only disk and disk/usb are known mount points. Paths under disk/usb therefore belong to
        // another drive, which keeps them out of the app_drive$ form.
        fake_.bus_types = {{NameOf("disk"), 0}, {NameOf("disk/usb"), 7}};
        std::filesystem::create_directories(PathOf("disk/prog"));
        std::filesystem::create_directories(PathOf("disk/texts"));
        std::filesystem::create_directories(PathOf("disk/usb"));
        scope_ = std::make_unique<TUserFoldersScope>(fake_);
        // The user's format is saved here and restored in TearDown, so that values such as 2.5 and
        // 03/15/2023 do not depend on the machine's locale.
        saved_format_ = UserDefaultFormatSettings;
        UserDefaultFormatSettings = InvariantFormatSettings();
    }
    void TearDown() override {
        // These switches are globals, so a test that sets them would otherwise leak its choice
        // into the next test.
        MEMINI_include_Listboxes = false;
        MEMINI_include_checklistbox_checkeds = false;
        MEMINI_include_Memos = false;
        UserDefaultFormatSettings = saved_format_;
        // The fake folders are removed before the base TearDown, the reverse of the order in
        // SetUp.
        scope_.reset();
        DebugLogTest::TearDown();
    }
    void Touch(const std::string& name) { WriteFileBytes(PathOf(name), Bytes{'x'}); }
    std::u16string Ini() const { return NameOf("state/form.ini"); }
    // The section as "key=value" lines joined by "|".
    std::u16string SectionOf(std::u16string_view section) const {
        // Reads the file afresh each time, so the result shows what is on disk rather than a
        // cached copy.
        TMyIniFile ini(Ini());
        TStringList lines;
        ini.ReadSectionValues(section, lines);
        std::u16string joined;
        for (int32_t n = 0; n < lines.Count(); ++n) joined += (n ? u"|" : u"") + lines[n];
        return joined;
    }
    // Creates the state folder, then writes the text with MarkedUtf16Bytes, the same encoding the
    // golden file comparisons expect.
    void WriteIniText(const std::u16string& text) {
        std::filesystem::create_directories(PathOf("state"));
        WriteFileBytes(PathOf("state/form.ini"), MarkedUtf16Bytes(text, false));
    }

    TFakeUserFolders fake_;
    std::unique_ptr<TUserFoldersScope> scope_;
    TFormatSettings saved_format_;
};

// The control is created with owner passed to its constructor and is never deleted by the test.
// Its name becomes the INI section name.
template <class T>
T* Named(TComponent& owner, const char16_t* name) {
    auto* c = new T(&owner);
    c->Name = name;
    return c;
}

// SaveIni places this header at the top of every file it writes, and it must not appear twice
// after repeated saves.
const char16_t kHeader[] =
    u"Automatically generated file. CAREFUL!!!\r\n"
    u"A program from Quenwick created this settings file.\r\n"
    u"; Delete it if you want.\r\n"
    u"; Modify it at your own risk!\r\n"
    u"\r\n";

// The form of the golden file: its controls in a given state.
struct GoldenForm {
    TForm form;
    TCheckBox* on = Named<TCheckBox>(form, u"CheckOn");
    TCheckBox* off = Named<TCheckBox>(form, u"CheckOff");
    TRadioGroup* group = Named<TRadioGroup>(form, u"Choice");
    TAdvComboBox* combo = Named<TAdvComboBox>(form, u"Words");
    TElEdit* password = Named<TElEdit>(form, u"Pwd");
    TElFileNameEdit* file = Named<TElFileNameEdit>(form, u"TextFile");
    GoldenForm() {
        group->Items.AddStrings(std::vector<std::u16string>{u"a", u"b", u"c"});
        combo->Items.AddStrings(std::vector<std::u16string>{u"x", u"y"});
        password->PasswordChar = u'*';
    }
};

// A combo whose text is not in its items has the text written first, as [v0], with i=0. The
// password is written as decimal character codes, each followed by a comma: "ab" becomes 97,98,.
// The file path under the program's drive becomes app_drive$.
TEST_F(ReadAndSaveIniTest, GoldenFileRoundTripAndSecondFormKeepsTheFirst) {
    Touch("disk/texts/a.txt");
    GoldenForm saved;
    saved.on->Checked = true;
    saved.group->ItemIndex = 1;
    saved.combo->Text = u"z";
    saved.password->Text = u"ab";
    saved.file->Text = NameOf("disk/texts/a.txt");
    StartLog(true);
    SaveIni(&saved.form, Ini());

    const std::u16string expected = std::u16string(kHeader) +
                                    u"[CheckOn]\r\nchecked=1\r\n\r\n"
                                    u"[CheckOff]\r\nchecked=0\r\n\r\n"
                                    u"[Choice]\r\ni=1\r\n\r\n"
                                    u"[Words]\r\n[v0]=z\r\n[v1]=x\r\n[v2]=y\r\ni=0\r\n\r\n"
                                    u"[Pwd]\r\ntext=97,98,\r\n\r\n"
                                    u"[TextFile]\r\ntext=app_drive$texts/a.txt\r\n\r\n";
    EXPECT_EQ(ReadFileBytes(PathOf("state/form.ini")), MarkedUtf16Bytes(expected, false));

    // A second form sharing the file keeps the first form's sections.
    TForm other;
    // The second form's section is added after the first form's sections rather than replacing
    // them.
    Named<TCheckBox>(other, u"Elsewhere")->Checked = true;
    SaveIni(&other, Ini());
    EXPECT_EQ(ReadFileBytes(PathOf("state/form.ini")),
              MarkedUtf16Bytes(expected + u"[Elsewhere]\r\nchecked=1\r\n\r\n", false));
    testing_support::KeepAsFuzzSeed(PathOf("state/form.ini"), ".ini");

    GoldenForm read;
    // CheckOff is set before reading so the test can show the stored checked=0 clears it.
    read.off->Checked = true;
    ReadIni(&read.form, Ini());
    EXPECT_TRUE(read.on->Checked);
    EXPECT_FALSE(read.off->Checked);
    EXPECT_EQ(read.group->ItemIndex, 1);
    // The combo's items come back in stored order, with the inserted text first.
    EXPECT_EQ(read.combo->Items.Text(), u"z\r\nx\r\ny\r\n");
    EXPECT_EQ(read.combo->ItemIndex, 0);
    EXPECT_EQ(read.password->Text, u"ab");
    EXPECT_EQ(read.file->Text, NameOf("disk/texts/a.txt"));
    // The password's text never reaches the log.
    EXPECT_EQ(LogText().find(u"ab\r"), std::u16string::npos);
}

// A line before any section and the host's own section survive. In the form's section, checked is
// overwritten and the unknown key old stays.
TEST_F(ReadAndSaveIniTest, SavingKeepsAHostsOwnSectionsAndReplacesTheFormsOwn) {
    WriteIniText(u"top line\r\n[Host]\r\nkey=value\r\n[Box]\r\nchecked=1\r\nold=1\r\n");
    TForm form;
    Named<TCheckBox>(form, u"Box");
    SaveIni(&form, Ini());
    EXPECT_EQ(SectionOf(u"Host"), u"key=value");
    EXPECT_EQ(SectionOf(u"Box"), u"checked=0|old=1");
}

TEST_F(ReadAndSaveIniTest, LinesBeforeTheFirstSectionStayAfterTheHeader) {
    WriteIniText(std::u16string(kHeader) + u"; the host's note\r\nloose=1\r\n[Host]\r\nk=v\r\n");
    TForm form;
    Named<TCheckBox>(form, u"Box");
    // Saving twice must produce the same bytes. The loose lines stay after the header, a blank
    // line goes before [Host], and the header is not repeated.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SaveIni(&form, Ini());
        EXPECT_EQ(ReadFileBytes(PathOf("state/form.ini")),
                  MarkedUtf16Bytes(std::u16string(kHeader) +
                                       u"; the host's note\r\nloose=1\r\n\r\n"
                                       u"[Host]\r\nk=v\r\n\r\n[Box]\r\nchecked=0\r\n\r\n",
                                   false));
    }
    testing_support::KeepAsFuzzSeed(PathOf("state/form.ini"), ".ini");
}

TEST_F(ReadAndSaveIniTest, SavingAStateAgainWritesTheSameFile) {
    // List sections are written afresh on each save; they keep their places.
    MEMINI_include_Memos = true;
    TForm form;
    auto* words = Named<TAdvComboBox>(form, u"Words");
    words->Items.Add(u"x");
    words->Text = u"x";
    words->ItemIndex = 0;
    Named<TCheckBox>(form, u"Box")->Checked = true;
    Named<TMemo>(form, u"Memo")->Lines.Add(u"line");
    Named<TEdit>(form, u"Edit")->Text = u"typed";
    // List sections appear only when their keys are present. The combo stores its single item and
    // index, and the memo stores its line as [v0].
    SaveIni(&form, Ini());
    const Bytes first = ReadFileBytes(PathOf("state/form.ini"));
    EXPECT_EQ(first, MarkedUtf16Bytes(std::u16string(kHeader) +
                                          u"[Words]\r\n[v0]=x\r\ni=0\r\n\r\n"
                                          u"[Box]\r\nchecked=1\r\n\r\n[Memo]\r\n[v0]=line\r\n\r\n"
                                          u"[Edit]\r\ntext=typed\r\n\r\n",
                                      false));
    SaveIni(&form, Ini());
    EXPECT_EQ(ReadFileBytes(PathOf("state/form.ini")), first);
    // A new form with no items gets them back from the file. Saving it must then give the same
    // bytes as the first save.
    TForm again;
    Named<TAdvComboBox>(again, u"Words")->Text = u"x";
    Named<TCheckBox>(again, u"Box");
    Named<TMemo>(again, u"Memo");
    Named<TEdit>(again, u"Edit");
    ReadIni(&again, Ini());
    SaveIni(&again, Ini());
    EXPECT_EQ(ReadFileBytes(PathOf("state/form.ini")), first);
}

TEST_F(ReadAndSaveIniTest, NothingIsWrittenWithoutARealFolderOrReadWithoutAFile) {
    TForm form;
    Named<TCheckBox>(form, u"Box")->Checked = true;
    const auto cwd = std::filesystem::current_path();
    // The working folder is the temp folder, so a relative name such as a.ini would land at
    // PathOf("a.ini") if anything were written.
    std::filesystem::current_path(PathOf(""));
    SaveIni(&form, u"a.ini");
    SaveIni(&form, u"");
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(PathOf("a.ini")));
    // Reading a missing file or an empty name leaves the checkbox checked, as the test confirms at
    // the end.
    ReadIni(&form, Ini());
    ReadIni(&form, u"");
    fake_.documents.clear();  // no documents folder to put the file in
    // The bool overload is called with the documents folder emptied and must not throw.
    EXPECT_NO_THROW(ReadIni(&form, true));
    EXPECT_TRUE(static_cast<TCheckBox*>(form.Components(0))->Checked);
}

// Each kind saved with a state, then read into a control of the same kind
// whose state was cleared.
struct KindCase {
    // The name is used only for SCOPED_TRACE, so failures say which kind broke.
    const char* name;
    std::function<TComponent*(TForm&)> make;  // a control named "C", in a state
    std::u16string keys;                      // the section, "k=v|k=v"
    std::function<void(TComponent*)> clear;
    std::function<void(TComponent*)> check;   // the state came back
};

// Wraps a setter so that each case can build its control named "C" on a fresh form.
template <class T>
std::function<TComponent*(TForm&)> Make(std::function<void(T&)> set) {
    return [set](TForm& f) {
        T* c = Named<T>(f, u"C");
        set(*c);
        return c;
    };
}
// Casts the component back to its own kind before calling the checker or clearer.
template <class T>
std::function<void(TComponent*)> On(std::function<void(T&)> f) {
    return [f](TComponent* c) { f(*static_cast<T*>(c)); };
}

// Covers kinds whose whole state is the Checked flag, stored as checked=1.
template <class T>
KindCase CheckCase(const char* name) {
    return {name, Make<T>([](T& c) { c.Checked = true; }), u"checked=1",
            On<T>([](T& c) { c.Checked = false; }),
            On<T>([](T& c) { EXPECT_TRUE(c.Checked); })};
}
// Covers kinds with three items and a selected index, stored only as i=2. The items are not
// written.
template <class T>
KindCase GroupCase(const char* name) {
    return {name, Make<T>([](T& c) {
                c.Items.AddStrings(std::vector<std::u16string>{u"a", u"b", u"c"});
                c.ItemIndex = 2;
            }),
            u"i=2", On<T>([](T& c) { c.ItemIndex = 0; }),
            On<T>([](T& c) { EXPECT_EQ(c.ItemIndex, 2); })};
}
// Covers kinds whose items are written as [v0] and [v1], followed by the index. Because the text q
// is already an item, no extra entry is inserted.
template <class T>
KindCase ComboCase(const char* name) {
    return {name, Make<T>([](T& c) {
                c.Items.AddStrings(std::vector<std::u16string>{u"p", u"q"});
                c.Text = u"q";
                c.ItemIndex = 1;
            }),
            u"[v0]=p|[v1]=q|i=1", On<T>([](T& c) {
                c.Items.Clear();
                c.ItemIndex = -1;
            }),
            On<T>([](T& c) {
                EXPECT_EQ(c.Items.Text(), u"p\r\nq\r\n");
                EXPECT_EQ(c.ItemIndex, 1);
            })};
}
// Covers kinds whose state is their text. The expected keys are passed in, because file and folder
// paths change form on save.
template <class T>
KindCase TextCase(const char* name, std::u16string text, std::u16string keys) {
    return {name, Make<T>([text](T& c) { c.Text = text; }), std::move(keys),
            On<T>([](T& c) { c.Text = u"other"; }),
            On<T>([text](T& c) { EXPECT_EQ(c.Text, text); })};
}

TEST_F(ReadAndSaveIniTest, EveryKindOfTheWalkerKeepsItsKeys) {
    MEMINI_include_Listboxes = true;
    MEMINI_include_Memos = true;
    Touch("disk/texts/b.txt");
    const std::u16string b = NameOf("disk/texts/b.txt");
    const std::u16string usb = NameOf("disk/usb");
    // The date 45000.75 is written as 03/15/2023 and read back as 45000.0, because only the date
    // part is kept. The folder on disk/usb keeps its full path, because it lies on another drive.
    const KindCase cases[] = {
        {"list box", Make<TListBox>([](TListBox& c) {
             c.Items().AddStrings(std::vector<std::u16string>{u"one", u"two"});
             c.ItemIndex = 1;
         }),
         u"[v0]=one|[v1]=two|i=1", On<TListBox>([](TListBox& c) {
             c.Items().Clear();
             c.ItemIndex = -1;
         }),
         On<TListBox>([](TListBox& c) {
             EXPECT_EQ(c.Items().Text(), u"one\r\ntwo\r\n");
             EXPECT_EQ(c.ItemIndex, 1);
         })},
        {"LMD check group", Make<TElCheckGroup>([](TElCheckGroup& c) {
             c.Items.AddStrings(std::vector<std::u16string>{u"a", u"b"});
             c.SetChecked(1, true);
         }),
         u"checked0=0|checked1=1", On<TElCheckGroup>([](TElCheckGroup& c) {
             c.SetChecked(0, true);
             c.SetChecked(1, false);
         }),
         On<TElCheckGroup>([](TElCheckGroup& c) {
             EXPECT_FALSE(c.Checked(0));
             EXPECT_TRUE(c.Checked(1));
         })},
        {"LMD date picker", Make<TElDateTimePicker>([](TElDateTimePicker& c) { c.Date = 45000.75; }),
         u"text=03/15/2023", On<TElDateTimePicker>([](TElDateTimePicker& c) { c.Date = 1; }),
         On<TElDateTimePicker>([](TElDateTimePicker& c) { EXPECT_EQ(c.Date, 45000.0); })},
        CheckCase<TElCheckBox>("LMD check box"),
        CheckCase<TAdvOfficeCheckBox>("TMS office check box"),
        CheckCase<TCheckBox>("check box"),
        {"LMD spin edit", Make<TElSpinEdit>([](TElSpinEdit& c) { c.Value = -7; }), u"value=-7",
         On<TElSpinEdit>([](TElSpinEdit& c) { c.Value = 0; }),
         On<TElSpinEdit>([](TElSpinEdit& c) { EXPECT_EQ(c.Value, -7); })},
        {"TMS spin edit, float", Make<TAdvSpinEdit>([](TAdvSpinEdit& c) {
             c.SpinType = sptFloat;
             c.FloatValue = 2.5;
         }),
         u"value=2.5", On<TAdvSpinEdit>([](TAdvSpinEdit& c) { c.FloatValue = 0; }),
         On<TAdvSpinEdit>([](TAdvSpinEdit& c) { EXPECT_EQ(c.FloatValue, 2.5); })},
        {"TMS spin edit, whole", Make<TAdvSpinEdit>([](TAdvSpinEdit& c) { c.Value = 12; }),
         u"value=12", On<TAdvSpinEdit>([](TAdvSpinEdit& c) { c.Value = 0; }),
         On<TAdvSpinEdit>([](TAdvSpinEdit& c) { EXPECT_EQ(c.Value, 12); })},
        CheckCase<TElRadioButton>("LMD radio button"),
        CheckCase<TAdvOfficeRadioButton>("TMS office radio button"),
        CheckCase<TRadioButton>("radio button"),
        GroupCase<TElRadioGroup>("LMD radio group"),
        GroupCase<TAdvOfficeRadioGroup>("TMS office radio group"),
        GroupCase<TRadioGroup>("radio group"),
        ComboCase<TElComboBox>("LMD combo"),
        ComboCase<TmyAdvFilterCombo>("file-filter combo"),
        ComboCase<TAdvComboBox>("TMS combo"),
        ComboCase<TAdvCustomComboBox>("TMS custom combo box"),
        TextCase<TElEdit>("LMD edit", u"words", u"text=words"),
        TextCase<TElFloatSpinEdit>("LMD float spin edit", u"1.25", u"text=1.25"),
        TextCase<TElFileNameEdit>("LMD file-name edit", b, u"text=app_drive$texts/b.txt"),
        TextCase<TElFolderNameEdit>("LMD folder-name edit, other drive", usb, u"text=" + usb),
        TextCase<TEdit>("edit", u"a value ending in ]", u"text=a value ending in ]"),
        {"memo", Make<TMemo>([](TMemo& c) { c.Lines.Add(u"[x]"); }), u"[v0]=[x]",
         On<TMemo>([](TMemo& c) { c.Lines.Clear(); }),
         On<TMemo>([](TMemo& c) { EXPECT_EQ(c.Lines.Text(), u"[x]\r\n"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state folder is removed before each case, so the file holds only section C.
        std::filesystem::remove_all(PathOf("state"));
        TForm form;
        TComponent* control = c.make(form);
        SaveIni(&form, Ini());
        EXPECT_EQ(SectionOf(u"C"), c.keys);
        testing_support::KeepAsFuzzSeed(PathOf("state/form.ini"), ".ini");
        // The state is cleared before reading, so the check can only pass if ReadIni restored it.
        c.clear(control);
        ReadIni(&form, Ini());
        c.check(control);
    }
}

TEST_F(ReadAndSaveIniTest, KindsOutsideTheirSwitchesAndUnnamedOrRichControlsAreNotKept) {
    // With the list-box switch off, the list box is never kept. The two memos appear only when the
    // memo switch is on. The memo created with the name TRichEdit and the unnamed checkbox never
    // get sections.
    for (bool memos : {false, true}) {
        SCOPED_TRACE(memos);
        MEMINI_include_Memos = memos;
        std::filesystem::remove_all(PathOf("state"));
        TForm form;
        Named<TListBox>(form, u"List")->Items().Add(u"a");
        Named<TMemo>(form, u"Memo")->Lines.Add(u"a");
        Named<TElMemo>(form, u"ElMemo")->Lines.Add(u"a");
        auto* rich = new TMemo(&form, u"TRichEdit");
        rich->Name = u"Rich";
        rich->Lines.Add(u"r");
        (new TCheckBox(&form))->Checked = true;
        SaveIni(&form, Ini());
        TMyIniFile ini(Ini());
        TStringList sections;
        ini.ReadSections(sections);
        EXPECT_EQ(sections.Text(), memos ? u"Memo\r\nElMemo\r\n" : u"");
    }
}

TEST_F(ReadAndSaveIniTest, MissingOrBadValuesFallBackToTheDefaults) {
    WriteIniText(u"[Edit]\r\nother=1\r\n[Group]\r\ni=3\r\n[Neg]\r\ni=-1\r\n"
                 u"[Date]\r\ntext=not a date\r\n[Spin]\r\nvalue=abc\r\n"
                 u"[Float]\r\ntext=12345678901\r\n");
    TForm form;
    auto* edit = Named<TEdit>(form, u"Edit");
    edit->Text = u"typed";
    auto* group = Named<TRadioGroup>(form, u"Group");
    group->Items.AddStrings(std::vector<std::u16string>{u"a", u"b"});
    group->ItemIndex = 1;
    auto* neg = Named<TRadioGroup>(form, u"Neg");
    neg->Items.Add(u"a");
    neg->ItemIndex = 0;
    auto* date = Named<TElDateTimePicker>(form, u"Date");
    date->Date = 100;
    auto* spin = Named<TElSpinEdit>(form, u"Spin");
    spin->Value = 5;
    auto* fspin = Named<TElFloatSpinEdit>(form, u"Float");
    fspin->Text = u"1";
    ReadIni(&form, Ini());
    // A section without a text key empties the edit rather than keeping "typed".
    EXPECT_EQ(edit->Text, u"");
    // An index of 3 is outside two items and -1 is negative, so both groups keep their current
    // index.
    EXPECT_EQ(group->ItemIndex, 1);
    EXPECT_EQ(neg->ItemIndex, 0);
    EXPECT_EQ(date->Date, 100);
    // A non-numeric value sets the spin edit to 0. The bad date and the over-long float text are
    // ignored and the current values stay.
    EXPECT_EQ(spin->Value, 0);
    EXPECT_EQ(fspin->Text, u"1");
}

TEST_F(ReadAndSaveIniTest, CheckListBoxMarksGoThroughCKeysOnly) {
    MEMINI_include_Listboxes = true;
    MEMINI_include_checklistbox_checkeds = true;
    TForm form;
    auto* box = Named<TCheckListBox>(form, u"Checks");
    box->Items().AddStrings(std::vector<std::u16string>{u"zero", u"one [c9]", u"two"});
    box->SetChecked(0, true);
    box->SetChecked(2, true);
    SaveIni(&form, Ini());
    // Checked items are stored under [cN] and unchecked ones under [vN], and i=-1 means nothing is
    // selected.
    EXPECT_EQ(SectionOf(u"Checks"), u"[c0]=zero|[v1]=one [c9]|[c2]=two|i=-1");
    for (int n = 0; n < 3; ++n) box->SetChecked(n, n == 1);
    ReadIni(&form, Ini());
    EXPECT_TRUE(box->Checked(0));
    EXPECT_FALSE(box->Checked(1));  // "[c" in the value does not check it
    EXPECT_TRUE(box->Checked(2));
    EXPECT_EQ(box->Items()[1], u"one [c9]");
}

TEST_F(ReadAndSaveIniTest, MemoKeepsFiftyLines) {
    MEMINI_include_Memos = true;
    TForm form;
    auto* memo = Named<TElMemo>(form, u"Memo");
    for (int n = 0; n < 60; ++n) memo->Lines.Add(u"line " + IntToStr(n));
    SaveIni(&form, Ini());
    memo->Lines.Clear();
    ReadIni(&form, Ini());
    ASSERT_EQ(memo->Lines.Count(), 50);
    EXPECT_EQ(memo->Lines[49], u"line 49");
}

TEST_F(ReadAndSaveIniTest, MultiSelectFileEditDoesNotReadItsTextAsAFile) {
    Touch("disk/texts/a.txt");
    Touch("disk/texts/b.txt");
    TForm form;
    auto* edit = Named<TElFileNameEdit>(form, u"Files");
    // With multi-select on, each selected file is stored as [vN] alongside text, and both come
    // back on reading.
    edit->DialogOptions = ofAllowMultiSelect;
    edit->Files.Add(NameOf("disk/texts/a.txt"));
    edit->Files.Add(NameOf("disk/texts/b.txt"));
    edit->Text = NameOf("disk/texts/b.txt");
    SaveIni(&form, Ini());
    EXPECT_EQ(SectionOf(u"Files"),
              u"[v0]=app_drive$texts/a.txt|[v1]=app_drive$texts/b.txt|text=app_drive$texts/b.txt");
    edit->Files.Clear();
    edit->Text.clear();
    ReadIni(&form, Ini());
    EXPECT_EQ(edit->Files.Count(), 2);
    EXPECT_EQ(edit->Text, NameOf("disk/texts/b.txt"));
}

TEST_F(ReadAndSaveIniTest, FrameThatCannotSaveStopsAtItsFirstUnhandledComponent) {
    for (bool can_save : {false, true}) {
        SCOPED_TRACE(can_save);
        std::filesystem::remove_all(PathOf("state"));
        TForm form;
        auto* frame = Named<TReadAndSaveIniFrame>(form, u"Frame");
        // When the frame cannot save data, saving its children stops at the label, a kind with no
        // handler, so After is skipped. Controls on the form itself are still saved.
        frame->cansavedata = can_save;
        Named<TCheckBox>(*frame, u"Before");
        Named<TLabel>(*frame, u"Caption");
        Named<TCheckBox>(*frame, u"After");
        Named<TCheckBox>(form, u"OnForm");
        SaveIni(&form, Ini());
        TMyIniFile ini(Ini());
        EXPECT_TRUE(ini.SectionExists(u"Before"));
        EXPECT_EQ(ini.SectionExists(u"After"), can_save);
        EXPECT_TRUE(ini.SectionExists(u"OnForm"));
    }
}

TEST_F(ReadAndSaveIniTest, PathsFromAndToTheStoredForm) {
    Touch("disk/texts/a.txt");
    const std::u16string texts = NameOf("disk/texts/");
    struct Case {
        std::u16string stored;
        bool is_file;
        std::u16string expected;
    };
    // For a missing file whose folder exists, the folder is returned with its trailing slash. If
    // the folder is missing as well, the expanded path is returned anyway. The prefix is matched
    // case-sensitively. In folder mode a missing folder gives an empty result, and an existing
    // file path is returned as it is.
    const Case cases[] = {
        {u"", true, u""},
        {u"app_drive$texts/a.txt", true, texts + u"a.txt"},
        {u"app_drive$texts/gone.txt", true, texts},  // file gone, folder there
        {u"app_drive$gone/x.txt", true, NameOf("disk/gone/x.txt")},
        {u"APP_DRIVE$texts/a.txt", true, u"APP_DRIVE$texts/a.txt"},
        {u"app_drive$texts", false, NameOf("disk/texts")},
        {u"app_drive$gone", false, u""},  // folder gone
        {u"app_drive$texts/a.txt", false, texts + u"a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.stored));
        EXPECT_EQ(PathFromIni(c.stored, c.is_file), c.expected);
    }
    // The drive root is the mount point that holds the program, which is disk in this fixture.
    EXPECT_EQ(ProgramDriveRoot(), NameOf("disk") + u"/");
    EXPECT_EQ(PathToIni(NameOf("disk/texts/a.txt")), u"app_drive$texts/a.txt");
    // Paths on another mount point, or outside any mount point, are stored unchanged.
    EXPECT_EQ(PathToIni(NameOf("disk/usb/a.txt")), NameOf("disk/usb/a.txt"));
    EXPECT_EQ(PathToIni(NameOf("elsewhere/a.txt")), NameOf("elsewhere/a.txt"));
    EXPECT_EQ(PathToIni(u""), u"");
    // When false, the INI sits next to the program with its extension changed to .ini. When true,
    // it goes under the documents folder in corv7.
    EXPECT_EQ(IniNameInFolder(false), NameOf("disk/prog/host.ini"));
    EXPECT_EQ(IniNameInFolder(true), NameOf("docs/corv7/host.ini"));
}

TEST_F(ReadAndSaveIniTest, ColoursReadBackOrFallBackToTheDefault) {
    WriteIniText(u"[C]\r\nrgb=1.2.3\r\nbig=257.256.258\r\nhash=#FF0000\r\nhashnum=#$0000FF\r\n"
                 u"name=clRed\r\nsys=clBtnFace\r\nbad=pinkish\r\nneg=1.-2.3\r\nparts=1.2\r\n");
    TMyIniFile ini(Ini());
    constexpr TColor def = 0x123456;
    struct Case {
        const char16_t* key;
        TColor expected;
    };
    // Each dotted part is reduced to its low byte: 257.256.258 gives 1, 0 and 2, packed as R + G *
    // 256 + B * 65536. Negative parts, or fewer than three parts, fall back to the default.
    const Case cases[] = {
        {u"rgb", 1 + 2 * 256 + 3 * 65536},
        {u"big", 1 + 0 * 256 + 2 * 65536},
        {u"hash", def},  // "FF0000" is neither an identifier nor an integer
        {u"hashnum", 0x0000FF},
        {u"name", 0x0000FF},
        {u"sys", static_cast<TColor>(0xFF00000Fu)},
        {u"bad", def},
        {u"neg", def},
        {u"parts", def},
        {u"missing", def},
    };
    StartLog(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.key));
        // A "$" after "#" is read as a hex integer, and names such as clRed and clBtnFace are read
        // as identifiers.
        EXPECT_EQ(ini.ReadColor(u"C", c.key, def), c.expected);
    }
    // An unreadable value is logged in quotes.
    EXPECT_NE(LogText().find(u"\"pinkish\""), std::u16string::npos);
    // A colour with a name is written as that name. Any other colour is written as "$" followed by
    // eight hex digits.
    ini.WriteColor(u"W", u"a", 0x0000FF);
    ini.WriteColor(u"W", u"b", 0x123456);
    EXPECT_EQ(ini.ReadString(u"W", u"a", u""), u"clRed");
    EXPECT_EQ(ini.ReadString(u"W", u"b", u""), u"$00123456");
}

TEST_F(ReadAndSaveIniTest, FilterComboSaveFindsMasksOrInsertsTheText) {
    TForm form;
    auto* combo = Named<TmyAdvFilterCombo>(form, u"Filter");
    combo->Filter = u"Texts|*.txt|All files|*.*";
    combo->BuildList();
    // Each description and mask pair becomes one item showing the mask in brackets.
    EXPECT_EQ(combo->Items.Text(), u"Texts (*.txt)\r\nAll files (*.*)\r\n");
    EXPECT_EQ(combo->GetAFileMask(1), u"*.*");
    // *.TXT matches the first mask regardless of case, so nothing is inserted and i=0 points at
    // that mask's item.
    combo->Text = u"*.TXT";
    SaveIni(&form, Ini());
    EXPECT_EQ(SectionOf(u"Filter"), u"[v0]=Texts (*.txt)|[v1]=All files (*.*)|i=0");
    // A mask not in the list is inserted at the top as [v0] and selected.
    combo->Text = u"*.xml";
    SaveIni(&form, Ini());
    EXPECT_EQ(SectionOf(u"Filter"),
              u"[v0]=*.xml|[v1]=Texts (*.txt)|[v2]=All files (*.*)|i=0");
    // A long filter text and fewer than two stored items rebuild the list.
    WriteIniText(u"[Filter]\r\n[v0]=*.xml\r\ni=0\r\n");
    combo->Filter = u"Texts|*.txt|Web pages|*.htm";
    ReadIni(&form, Ini());
    EXPECT_EQ(combo->Items.Text(), u"Texts (*.txt)\r\nWeb pages (*.htm)\r\n");
}

TEST_F(ReadAndSaveIniTest, PasswordsUseTheDigitsForm) {
    TForm form;
    auto* pwd = Named<TElEdit>(form, u"Pwd");
    pwd->PasswordChar = u'*';
    for (const std::u16string text : {u"", u"sécret"}) {
        pwd->Text = text;
        SaveIni(&form, Ini());
        // Each character is written as its decimal code: s=115, é=233 and so on. An empty password
        // is written as "text=" and reads back as empty, overwriting the "x".
        EXPECT_EQ(SectionOf(u"Pwd"), text.empty() ? u"text=" : u"text=115,233,99,114,101,116,");
        pwd->Text = u"x";
        ReadIni(&form, Ini());
        EXPECT_EQ(pwd->Text, text);
    }
}


TEST_F(ReadAndSaveIniTest, AControlThatRefusesItsStoredValuesDoesNotStopTheOthers) {
    MEMINI_include_Listboxes = true;
    WriteIniText(u"[Sorted]\r\n[v0]=a\r\n[v1]=a\r\n[After]\r\nchecked=1\r\n");
    TForm form;
    auto* box = Named<TListBox>(form, u"Sorted");
    // A sorted list that rejects duplicates throws when the stored a, a is added. ReadIni must log
    // this under the control's name and still go on to read After.
    box->Items().SetSorted(true);
    box->Items().SetDuplicates(dupError);
    auto* after = Named<TCheckBox>(form, u"After");
    StartLog(true);
    EXPECT_NO_THROW(ReadIni(&form, Ini()));
    EXPECT_TRUE(after->Checked);
    EXPECT_NE(LogText().find(u"Sorted"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
