// The bytes the editors save after a text's terminator: names and
// comments typed into cleared fields and stored by the editors export
// without a Tail key, and records the editors never stored keep the
// defaults' bytes, which export without one too.

#define Uses_TKeys
#define Uses_TProgram
#define Uses_TDeskTop
#include <tvision/tv.h>

#include "dialogs/prg_cmds.h"
#include "dialogs/prg_dlgs.h"
#include "tests/support/fields_fixture.h"
#include "text/data_text.h"

#include <string>

namespace {

class EditorsSave : public FieldsTest {
  protected:
    // Runs an editor on the desktop as the application does; the features
    // editor's record comes back on OK.
    ushort runEditor(TDialog *d, ushort context, void *record = nullptr)
    {
        d = static_cast<TDialog *>(TProgram::application->validView(d));
        if (record)
            d->setData(record);
        d->setState(sfShadow, False);
        d->helpCtx = context;
        ushort result = TProgram::deskTop->execView(d);
        if (result == cmOK && record)
            d->getData(record);
        TObject::destroy(d);
        return result;
    }

    dataSet set;
};

TEST_F(EditorsSave, TypedNamesAndCommentsNeedNoTail)
{
    // Call 1: both lines typed; call 2 (the second line keeps the focus):
    // the second line typed, then OK.
    h.text("FIRE").key(kbTab).text("ENGINE 7");
    settle().key(kbPgDn);
    settle().text("RESCUE").key(kbAltK);
    ASSERT_EQ(runEditor(new TCallDialog(set.calls), hcECDialog), cmOK);
    ASSERT_STREQ(set.calls[0].cellLine1, "FIRE");
    ASSERT_STREQ(set.calls[0].cellLine2, "ENGINE 7");
    ASSERT_STREQ(set.calls[1].cellLine1, "");
    ASSERT_STREQ(set.calls[1].cellLine2, "RESCUE");

    h.text("North harbour fleet").key(kbAltK);
    ASSERT_EQ(runEditor(new TFeatureDialog, hcEFDialog, &set.features), cmOK);
    ASSERT_STREQ(set.features.comments, "North harbour fleet");

    const std::string text = exportText(set);
    EXPECT_NE(text.find("cellLine2 = \"RESCUE\"\n"), std::string::npos);
    // The one line the editors stored empty ends in a NUL, which the
    // defaults' bytes of an empty line do not: it keeps its bytes.
    std::size_t tail = text.find("Tail = ");
    EXPECT_EQ(text.substr(tail - 9, 35), "cellLine1Tail = \"2020202020202000\"\n");
    EXPECT_LT(text.rfind("number = 2\n", tail), tail);
    EXPECT_EQ(text.find("Tail = ", tail + 1), std::string::npos);

    dataSet back;
    ASSERT_TRUE(importText(text, back).empty());
    EXPECT_EQ(back.fileBytes(), set.fileBytes());
}

}  // namespace
