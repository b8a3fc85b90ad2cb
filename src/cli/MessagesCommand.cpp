// messages [--format F] | messages --read IDX | messages --send NAME SUBJECT TEXT: fetches the
// laboratory's new messages and lists the mailbox, shows one stored message, or sends one message
// to the laboratory's customer service.
#include "cli/LabCommandSession.h"
#include "cli/OutputFormat.h"
#include "intake/TextTable.h"
#include "messages/MessageSync.h"
#include "store/ConfigStore.h"
#include "store/SqlLiteral.h"
#include "text/Cp1252.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("messages");

/// Why a field cannot be sent as it stands: empty, or a character the laboratory's text cannot hold.
QString unsendable(const char* field, const QString& text)
{
    if (text.trimmed().isEmpty()) return QStringLiteral("the %1 must not be empty").arg(QLatin1String(field));
    for (const QChar c : text) {
        bool mapped = true;
        text::cp1252Byte(c.unicode(), &mapped);
        if (!mapped)
            return QStringLiteral("the %1 holds \"%2\" (U+%3), which cannot be sent: the laboratory takes "
                                  "Western European (Windows-1252) text only")
                .arg(QLatin1String(field), QString(c))
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return {};
}

int sendMessage(CommandContext& context, const QStringList& fields)
{
    const char* names[] = {"name", "subject", "text"};
    for (int i = 0; i < 3; ++i)
        if (const QString reason = unsendable(names[i], fields[i]); !reason.isEmpty())
            return usageError(context, kName, reason);
    LabCommandSession session(context, kName);
    if (!session.ok()) return session.failureStatus();
    messages::MessageContext mail{session.remote(), session.db, session.lab.account, intake::sessionNow};
    if (!messages::sendMessage(mail, fields[0], fields[1], fields[2])) {
        session.reportLinkFailure();
        context.err << "tallyvane messages: the message was not delivered" << Qt::endl;
        return kExitFailed;
    }
    context.out << "message sent" << Qt::endl;
    return kExitDone;
}

int readMessage(CommandContext& context, const QString& typed)
{
    const std::optional<int> idx = store::readWholeNumber(typed);
    if (!idx)
        return usageError(context, kName, QStringLiteral("--read needs a message number (IDX), not \"%1\"").arg(typed));
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    const store::QueryResult found =
        db.select(QStringLiteral("SELECT IDX, WDATE, MTYPE, TITLE, MESS FROM MESSAGES WHERE IDX=?"), {*idx});
    if (!found.ok) {
        context.err << "tallyvane messages: " << found.message << Qt::endl;
        return kExitFailed;
    }
    if (found.rows.rows.isEmpty()) {
        context.err << "tallyvane messages: there is no stored message " << *idx << " (messages lists them)"
                    << Qt::endl;
        return kExitFailed;
    }
    context.out << "title: " << found.rows.value(0, u"TITLE").toString() << Qt::endl
                << "date: " << found.rows.value(0, u"WDATE").toDate().toString(QStringLiteral("MM/dd/yyyy")) << Qt::endl
                << "type: " << found.rows.value(0, u"MTYPE").toString() << Qt::endl
                << Qt::endl
                << QString(found.rows.value(0, u"MESS").toString()).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                << Qt::endl;
    return kExitDone;
}

int listMessages(CommandContext& context, OutputFormat format)
{
    LabCommandSession session(context, kName);
    if (!session.ok()) return session.failureStatus();
    messages::MessageContext mail{session.remote(), session.db, session.lab.account, intake::sessionNow};
    const messages::MessageFetch fetch = messages::syncMessages(mail, true);
    if (!fetch.error.isEmpty()) {
        context.err << "tallyvane messages: " << fetch.error << Qt::endl;
        return kExitFailed;
    }
    const store::QueryResult stored = session.db.select(QStringLiteral("SELECT * FROM MESSAGES ORDER BY IDX DESC"));
    if (!stored.ok) {
        context.err << "tallyvane messages: " << stored.message << Qt::endl;
        return kExitFailed;
    }
    intake::TextTable table(
        {QStringLiteral("IDX"), QStringLiteral("DATE"), QStringLiteral("TYPE"), QStringLiteral("TITLE")});
    for (int row = 0; row < stored.rows.rows.size(); ++row)
        table.addRow({stored.rows.value(row, u"IDX").toString(),
                      stored.rows.value(row, u"WDATE").toDate().toString(QStringLiteral("MM/dd/yyyy")),
                      stored.rows.value(row, u"MTYPE").toString(), stored.rows.value(row, u"TITLE").toString()});
    if (format != OutputFormat::Table) {
        context.out << formattedTable(table, format);
        return fetch.answered ? kExitDone : kExitFailed;
    }
    context.out << "new messages: " << fetch.stored << Qt::endl;
    context.out << formattedTable(table, format);
    context.out << "MAIL.MESSAGES=" << store::ConfigStore(session.db).getConfig(QStringLiteral("MAIL.MESSAGES")).text
                << Qt::endl;
    if (session.reportLinkFailure()) return kExitFailed;
    return fetch.answered ? kExitDone : kExitFailed;
}

int runMessages(CommandContext& context)
{
    const QStringList& args = context.args;
    if (args.value(0) == QLatin1String("--send")) {
        if (args.size() != 4)
            return usageError(context, kName, QStringLiteral("--send needs three values: NAME SUBJECT TEXT"));
        return sendMessage(context, args.mid(1));
    }
    if (args.value(0) == QLatin1String("--read")) {
        if (args.size() != 2) return usageError(context, kName, QStringLiteral("--read needs one message number"));
        return readMessage(context, args[1]);
    }
    OutputFormat format = OutputFormat::Table;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString error;
        const ListOption read = readFormatOption(args, i, format, error);
        if (read != ListOption::Taken)
            return usageError(context, kName,
                              read == ListOption::Wrong ? error : QStringLiteral("unknown option %1").arg(args[i]));
    }
    return listMessages(context, format);
}

const CommandRegistration registration(
    {kName,
     QStringLiteral("messages [--format table|csv|json] | messages --read IDX | messages --send NAME SUBJECT TEXT"),
     runMessages, QStringLiteral("Fetches the laboratory's new messages and lists the mailbox, shows or sends one"),
     QStringLiteral("  (no option)          fetches new messages, then lists every stored one (newest first)\n") +
         formatOptionHelp() +
         QStringLiteral("  --read IDX           shows stored message IDX (its number in the list) in full\n"
                        "  --send NAME SUBJECT TEXT  sends a message to the laboratory's customer service; no\n"
                        "                       field may be empty, and only Western European (Windows-1252)\n"
                        "                       characters can be sent\n") + QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
