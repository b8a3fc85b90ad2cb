#include "store/StoreHealth.h"

#include <QFile>
#include <cstring>

namespace tv::store {

namespace {

// The engine's on-disk layout (version 12, native byte order): every page opens with its type
// and, at byte 12, its own number; the header page gives the page size and the version.
constexpr int kTypeAt = 0;
constexpr int kNumberAt = 12;
constexpr int kPageSizeAt = 16;
constexpr int kVersionAt = 18;
constexpr quint16 kVersion12 = 0x800C;
constexpr quint8 kHeaderPage = 1;
constexpr quint8 kLastPageType = 10;
// A data page counts its record slots at byte 22; each slot (offset, length) follows from byte 24.
constexpr quint8 kDataPage = 5;
constexpr int kSlotCountAt = 22;
constexpr int kSlotsAt = 24;
// Pages read at once.
constexpr int kPagesPerRead = 64;

template <typename T> T valueAt(const char* page, int at)
{
    T value;
    std::memcpy(&value, page + at, sizeof value);
    return value;
}

QString pageProblem(const char* page, quint32 number, int pageSize)
{
    const quint8 type = quint8(page[kTypeAt]);
    // A page never used is all zeros; its number is not written either.
    if (type == 0) return {};
    if (type > kLastPageType) return QStringLiteral("page %1 has no known page type (%2)").arg(number).arg(type);
    if (valueAt<quint32>(page, kNumberAt) != number)
        return QStringLiteral("page %1 carries the number of another page (%2)")
            .arg(number)
            .arg(valueAt<quint32>(page, kNumberAt));
    if (type != kDataPage) return {};
    const int slotCount = valueAt<quint16>(page, kSlotCountAt);
    const int firstRecord = kSlotsAt + 4 * slotCount;
    if (firstRecord > pageSize)
        return QStringLiteral("data page %1 counts more records (%2) than it can hold").arg(number).arg(slotCount);
    for (int slot = 0; slot < slotCount; ++slot) {
        const int offset = valueAt<quint16>(page, kSlotsAt + 4 * slot);
        const int length = valueAt<quint16>(page, kSlotsAt + 4 * slot + 2);
        if (length != 0 && (offset < firstRecord || offset + length > pageSize))
            return QStringLiteral("data page %1 places record %2 outside the page").arg(number).arg(slot);
    }
    return {};
}

} // namespace

StoreHealth checkStoreFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(1024);
    if (head.size() < kVersionAt + 2)
        return {false, QStringLiteral("the file is too short to be a store (%1 bytes)").arg(head.size())};
    const int pageSize = valueAt<quint16>(head.constData(), kPageSizeAt);
    const quint16 version = valueAt<quint16>(head.constData(), kVersionAt);
    if (quint8(head[kTypeAt]) != kHeaderPage)
        return {false, QStringLiteral("the file does not open with a store's header page")};
    if (version != kVersion12) return {};
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return {false, QStringLiteral("the header page gives no usable page size (%1)").arg(pageSize)};
    // Only whole pages: one the engine is appending right now is not read half.
    const qint64 pages = file.size() / pageSize;
    file.seek(0);
    for (qint64 first = 0; first < pages; first += kPagesPerRead) {
        const QByteArray block = file.read(qMin<qint64>(kPagesPerRead, pages - first) * pageSize);
        if (block.size() % pageSize != 0) return {};
        for (qsizetype at = 0; at < block.size(); at += pageSize) {
            const quint32 number = quint32(first + at / pageSize);
            if (number == 0) continue;
            const QString problem = pageProblem(block.constData() + at, number, pageSize);
            if (!problem.isEmpty()) return {false, problem};
        }
    }
    return {};
}

} // namespace tv::store
