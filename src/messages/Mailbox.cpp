#include "messages/Mailbox.h"

#include "page/PagePrinter.h"

#include <QLocale>
#include <QRegularExpression>

namespace tv::messages {

MailboxRead readMailbox(store::Connection& db)
{
    MailboxRead read;
    const store::QueryResult rows = db.select(QStringLiteral("SELECT * FROM MESSAGES ORDER BY IDX DESC"));
    if (!rows.ok) {
        read.error = rows.message;
        return read;
    }
    for (int row = 0; row < rows.rows.rows.size(); ++row) {
        const store::Rows& r = rows.rows;
        read.messages.append({r.value(row, u"IDX").toInt(), r.value(row, u"WDATE").toDate(),
                              r.value(row, u"TITLE").toString(), r.value(row, u"MESS").toString(),
                              r.value(row, u"MTYPE").toString()});
    }
    return read;
}

QStringList messagePageLines(const StoredMessage& message)
{
    const QLocale english(QLocale::English);
    QStringList lines{message.type == QLatin1String("L") ? QStringLiteral("MESSAGE TO REFERENCE LABORATORY")
                                                         : QStringLiteral("MESSAGE FROM REFERENCE LABORATORY"),
                      QStringLiteral(" "),
                      QStringLiteral("Date : ") +
                          english.toString(message.received, QStringLiteral("ddd, MMM/dd/yyyy")),
                      QStringLiteral("Subject : ") + message.title,
                      QStringLiteral(" "),
                      QStringLiteral(" ")};
    // CR LF as stored, a lone LF or CR as some senders write it.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    if (!message.text.isEmpty()) lines += message.text.split(lineBreak);
    return lines;
}

void setUpMessagePage(page::PagePrinter& pages)
{
    for (const page::MarginSide side :
         {page::MarginSide::Top, page::MarginSide::Left, page::MarginSide::Bottom, page::MarginSide::Right})
        pages.setMargin(side, 0.75);
    pages.setLineSpacing(page::LineSpacing::OneAndHalf);
    page::FontSpec font;
    font.name = QStringLiteral("Times New Roman");
    font.size = 12;
    pages.setFont(font);
}

void drawMessagePage(page::PagePrinter& pages, const StoredMessage* message)
{
    pages.beginDoc();
    pages.setTextLines(message ? messagePageLines(*message) : QStringList());
    pages.writeTextLines();
    pages.endDoc();
}

store::StoreResult clearNewMail(store::ConfigStore& config)
{
    return config.addConfig(QStringLiteral("MAIL.MESSAGES"), QStringLiteral("F"));
}

} // namespace tv::messages
