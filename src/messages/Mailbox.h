// The local mailbox: the stored messages newest first, the page one of them is drawn as, and the
// new-mail flag that reading the mailbox clears. The page is laid out by the page printer, so the
// preview and the printed sheet are one document.
#pragma once

#include "store/ConfigStore.h"
#include "store/Connection.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace tv::page {
class PagePrinter;
}

namespace tv::messages {

struct StoredMessage {
    int idx = 0;
    QDate received; ///< WDATE: the day the message arrived here
    QString title;
    QString text; ///< MESS: sender lines and body
    QString type; ///< MTYPE
};

struct MailboxRead {
    QList<StoredMessage> messages; ///< highest IDX first
    QString error;                 ///< the store's message when nothing could be read
};

/// Every row of MESSAGES, newest first.
MailboxRead readMailbox(store::Connection& db);

/// The lines the page shows: the heading by type, the day received, the subject, then the text
/// with its own line breaks.
QStringList messagePageLines(const StoredMessage& message);

/// Margins of 3/4 inch, one and a half lines, Times New Roman 12 points.
void setUpMessagePage(page::PagePrinter& pages);
/// A new document holding the message's page; no message gives one empty page.
void drawMessagePage(page::PagePrinter& pages, const StoredMessage* message);

/// MAIL.MESSAGES to "F": the messages have been seen.
store::StoreResult clearNewMail(store::ConfigStore& config);

} // namespace tv::messages
