#include "remote/Gzip.h"

#include <QList>

#include <gtest/gtest.h>

using namespace tv::remote;

namespace {

QByteArray sampleText()
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + " of a report program\r\n";
    return text;
}

} // namespace

TEST(GzipTest, RoundTripsEmptySmallAndLargeInputs)
{
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));
    for (const QByteArray& input : {QByteArray(), QByteArray("x"), allBytes, sampleText()}) {
        const QByteArray packed = gzipCompress(input);
        ASSERT_GE(packed.size(), 18);
        EXPECT_EQ(quint8(packed[0]), 0x1f);
        EXPECT_EQ(quint8(packed[1]), 0x8b);
        const GunzipResult r = gzipDecompress(packed);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.data, input);
    }
}

TEST(GzipTest, ReadsEveryMemberOfAMultiMemberStream)
{
    const GunzipResult r = gzipDecompress(gzipCompress("first ") + gzipCompress("") + gzipCompress("second"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.data, "first second");
}

TEST(GzipTest, RejectsTruncatedEmptyAndForeignInput)
{
    const QByteArray packed = gzipCompress(sampleText());
    const QByteArray twoMembers = gzipCompress("a") + gzipCompress("b");
    const QList<QByteArray> bad = {
        QByteArray(),
        QByteArray("<xml>plain text</xml>"),
        packed.left(10),
        packed.left(packed.size() / 2),
        packed.left(packed.size() - 1), // size field cut short
        twoMembers.left(twoMembers.size() - 3),
        packed + QByteArray("junk after the member"),
    };
    for (const QByteArray& input : bad) {
        const GunzipResult r = gzipDecompress(input);
        EXPECT_FALSE(r.ok) << input.size();
        EXPECT_TRUE(r.data.isEmpty());
        EXPECT_FALSE(r.message.isEmpty());
    }
}

TEST(GzipTest, StopsAtTheSizeLimitWhateverTheTrailerClaims)
{
    const QByteArray text = sampleText();
    const QByteArray packed = gzipCompress(text);
    // A bomb: members of zeros whose trailers each claim a small size, unpacking to 1 GB in all.
    const QByteArray zeros = gzipCompress(QByteArray(64 << 20, '\0'));
    QByteArray bomb;
    for (int i = 0; i < 16; ++i)
        bomb += zeros;
    const struct {
        const char* what;
        QByteArray input;
        qint64 limit;
        bool ok;
    } cases[] = {
        {"exactly at the limit", packed, text.size(), true},
        {"one byte over", packed, text.size() - 1, false},
        {"members that together pass it", packed + packed, text.size() + 1, false},
        {"a bomb of a megabyte", bomb, 8 << 20, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        const GunzipResult r = gzipDecompress(tc.input, tc.limit);
        EXPECT_EQ(r.ok, tc.ok) << r.message.toStdString();
        EXPECT_EQ(r.tooLarge, !tc.ok);
        EXPECT_EQ(r.data.size(), tc.ok ? text.size() : 0);
    }
}
