// Which report list a command works on, chosen with the list options every listing command shares
// (--work-date, --download-date, --batch, --labid, --name, --corrected, --printed, --unprinted,
// --reference).
// The choice is kept, so the same list can be opened again after the store is reconnected.
#pragma once

#include "store/ReportList.h"

#include <QDateTime>
#include <QStringList>

namespace tv::cli {

struct ReportListChoice {
    enum class Kind { WorkDate, DownloadDate, Batch, LabId, Name, Corrected };
    Kind kind = Kind::DownloadDate;
    QDate date;      ///< the picked day (today unless a date or batch names another)
    QDateTime batch; ///< Kind::Batch given with its day
    QTime batchTime; ///< Kind::Batch given as a tab of the picked day
    QString typed;   ///< Kind::LabId, Kind::Name
    store::PrintedFilter filter = store::PrintedFilter::All;
    bool reference = false;
    QString kindOption;   ///< the option that chose the kind, for conflicts
    QString filterOption; ///< --printed or --unprinted
};

enum class ListOption {
    Taken,   ///< args[i] (and its value) read into the choice
    NotMine, ///< args[i] is no list option
    Wrong,   ///< a list option with a missing or unreadable value, or one that conflicts; the reason is in `error`
};

/// Reads the list option at args[i], moving i onto its value when it has one.
ListOption readListOption(const QStringList& args, qsizetype& i, ReportListChoice& choice, QString& error);

/// Options that exclude each other once all are read (a printed filter with a search); empty when none.
QString listChoiceConflict(const ReportListChoice& choice);

/// A batch moment as `list` shows it: its BATCH column (mm/dd/yyyy hh:mm:ss AM), a batch tab
/// (hh:mm:ss am [- N Recs], of the picked day) or yyyy-mm-ddThh:mm:ss. Sets one of the two.
bool readBatchMoment(const QString& text, QDateTime& moment, QTime& tabTime);

/// The usage text of the list options.
QString listOptionsUsage();
/// Their help lines.
QString listOptionsHelp();

/// Opens `list` as chosen, in the reference-laboratory mode when asked; false with list.error().
bool openChosenList(store::ReportList& list, const ReportListChoice& choice, const QDate& today);

} // namespace tv::cli
