#include "ui/StoreTableReader.h"

#include "store/Connection.h"

#include <QTimeZone>

namespace tv::ui {

namespace {

// Firebird's RDB$FIELD_TYPE codes.
enum FbType {
    kSmallInt = 7,
    kInteger = 8,
    kFloat = 10,
    kDate = 12,
    kTime = 13,
    kChar = 14,
    kBigInt = 16,
    kBoolean = 23,
    kDouble = 27,
    kTimestamp = 35,
    kVarChar = 37,
    kBlob = 261,
};

remote::Field fieldOf(const QVariantList& column)
{
    remote::Field field;
    field.name = column.value(0).toString().trimmed();
    const int type = column.value(1).toInt();
    const int length = column.value(2).toInt();
    const int precision = column.value(3).toInt();
    const int scale = column.value(4).toInt();
    const int subType = column.value(5).toInt();
    field.nullable = column.value(6).toInt() == 0;
    if (scale < 0 && (type == kSmallInt || type == kInteger || type == kBigInt)) {
        field.type = remote::FieldType::Numeric;
        field.precision = precision;
        field.scale = -scale;
        return field;
    }
    switch (type) {
    case kSmallInt:
    case kInteger:
        field.type = remote::FieldType::Integer;
        break;
    case kBigInt:
        field.type = remote::FieldType::BigInt;
        break;
    case kFloat:
    case kDouble:
        field.type = remote::FieldType::Float;
        break;
    case kDate:
        field.type = remote::FieldType::Date;
        break;
    case kTimestamp:
        field.type = remote::FieldType::DateTime;
        break;
    case kBoolean:
        field.type = remote::FieldType::Boolean;
        break;
    case kBlob:
        field.type = subType == 1 ? remote::FieldType::LongText : remote::FieldType::Binary;
        break;
    case kTime:
    case kChar:
    case kVarChar:
    default:
        field.type = remote::FieldType::Text;
        field.maxLength = length > 0 ? length : 255;
        break;
    }
    return field;
}

QVariant rowsetValue(const QVariant& value, const remote::Field& field)
{
    if (value.isNull()) return {};
    switch (field.type) {
    case remote::FieldType::DateTime: {
        // The rowset carries the wall-clock time as stored.
        const QDateTime local = value.toDateTime();
        return QDateTime(local.date(), local.time(), Qt::UTC);
    }
    case remote::FieldType::Text:
        return value.typeId() == QMetaType::QTime ? value.toTime().toString(QStringLiteral("HH:mm:ss"))
                                                  : value.toString();
    default:
        return value;
    }
}

} // namespace

QStringList storeTableNames(store::Connection& db)
{
    const store::QueryResult names = db.select(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    QStringList out;
    for (const QVariantList& row : names.rows.rows)
        out << row.value(0).toString().trimmed();
    return out;
}

StoreTable readStoreTable(store::Connection& db, const QString& typed)
{
    StoreTable table;
    for (const QString& name : storeTableNames(db))
        if (name.compare(typed, Qt::CaseInsensitive) == 0) table.name = name;
    if (table.name.isEmpty()) {
        table.message = QStringLiteral("There is no table or view \"%1\" in the local database.").arg(typed);
        return table;
    }
    const store::QueryResult columns = db.select(
        QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, "
                       "F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
        {table.name});
    if (!columns.ok) {
        table.message = columns.message;
        return table;
    }
    QStringList quoted;
    for (const QVariantList& column : columns.rows.rows) {
        table.rowset.fields << fieldOf(column);
        quoted << QLatin1Char('"') + QString(table.rowset.fields.last().name).replace('"', QLatin1String("\"\"")) +
                      QLatin1Char('"');
    }
    // The name is the store's own, quoted as an identifier; nothing typed reaches the statement.
    const QString identifier =
        QLatin1Char('"') + QString(table.name).replace('"', QLatin1String("\"\"")) + QLatin1Char('"');
    const store::QueryResult rows =
        db.select(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1String(", ")), identifier));
    if (!rows.ok) {
        table.message = rows.message;
        table.rowset.fields.clear();
        return table;
    }
    for (const QVariantList& row : rows.rows.rows) {
        remote::Row out;
        out.reserve(table.rowset.fields.size());
        for (int c = 0; c < table.rowset.fields.size(); ++c)
            out << rowsetValue(row.value(c), table.rowset.fields[c]);
        table.rowset.rows << out;
    }
    table.ok = true;
    return table;
}

} // namespace tv::ui
