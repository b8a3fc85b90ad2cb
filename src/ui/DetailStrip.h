// The detail strip: the current report's header fields, read-only, and the record navigator
// that moves through the list and opens the search panel.
#pragma once

#include <QWidget>

class QLineEdit;

namespace tv::store {
struct Rows;
}

namespace tv::ui {

class DetailStrip : public QWidget {
    Q_OBJECT
public:
    explicit DetailStrip(QWidget* parent);

    /// Shows row `row` of `rows`; -1 (or no rows) empties the fields.
    void showRow(const store::Rows* rows, int row);

signals:
    void moveRequested(int step); ///< -2 first, -1 prior, 1 next, 2 last
    void searchRequested();

private:
    QList<QLineEdit*> m_fields;
};

} // namespace tv::ui
