#include "store/LocalDatabase.h"
#include "store/SchemaUpdater.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tv::store;

namespace {

class schema_updater_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const OpenOutcome opened = openDatabase(m_db, m_dir.path());
        ASSERT_TRUE(opened.ok) << opened.message.toStdString();
        m_location = opened.location;
    }

    bool has(const QString& type, const QString& name)
    {
        static const QHash<QString, QString> catalogue = {
            {"table", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"},
            {"procedure", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"},
            {"index", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"},
            {"trigger", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"},
        };
        const QueryResult r = m_db.select(catalogue.value(type), {name});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.ok && r.rows.rows[0][0].toInt() == 1;
    }

    /// Runs every step as start-up does; true when the "updated" notice would be shown.
    bool runAllSteps()
    {
        SchemaUpdater updater(m_location);
        EXPECT_TRUE(updater.runAllSteps().ok);
        return updater.updated();
    }

    void reopen()
    {
        m_db.close();
        ASSERT_TRUE(m_db.open(m_location).ok);
    }

    QTemporaryDir m_dir;
    Connection m_db;
    QString m_location;
};

} // namespace

TEST_F(schema_updater_test, store_without_twins_gets_every_object_and_one_notice)
{
    EXPECT_FALSE(has("table", "EXTERNAL_REPORT_LC"));
    SchemaUpdater updater(m_location);
    EXPECT_TRUE(updater.runAllSteps().ok);
    EXPECT_EQ(updater.created(),
              (QStringList{"table EXTERNAL_REPORT_LC", "index I_EXTERNAL_REPORT_LC_LABID",
                           "index I_EXTERNAL_REPORT_LC_WDATE", "trigger EXTERNAL_REPORT_LC_NEW",
                           "procedure ADD_REPORT_LC", "procedure ADD_PATIENT_LC", "procedure GET_TODAY_BATCHS_LC",
                           "procedure SET_PRINTED_LC", "table REPORT_HISTORY", "index I_REPORT_HISTORY_KEY",
                           "trigger EXTERNAL_REPORT_HISTORY_GONE", "trigger EXTERNAL_REPORT_LC_HISTORY_GONE",
                           "table REPORT_CLAIM", "index I_REPORT_CLAIM_KEY"}));
    EXPECT_TRUE(has("table", "EXTERNAL_REPORT_LC"));
    EXPECT_TRUE(has("index", "I_EXTERNAL_REPORT_LC_LABID"));
    EXPECT_TRUE(has("index", "I_EXTERNAL_REPORT_LC_WDATE"));
    EXPECT_TRUE(has("trigger", "EXTERNAL_REPORT_LC_NEW"));
    for (const char* procedure : {"ADD_REPORT_LC", "ADD_PATIENT_LC", "GET_TODAY_BATCHS_LC", "SET_PRINTED_LC"})
        EXPECT_TRUE(has("procedure", procedure)) << procedure;
}

TEST_F(schema_updater_test, current_store_runs_nothing)
{
    ASSERT_TRUE(runAllSteps());
    EXPECT_FALSE(runAllSteps());
}

TEST_F(schema_updater_test, store_with_table_but_no_batch_procedure_runs_step_two_only)
{
    ASSERT_TRUE(runAllSteps());
    m_db.close();
    {
        Connection db;
        ASSERT_TRUE(db.open(m_location).ok);
        ASSERT_TRUE(db.execute("DROP PROCEDURE SET_PRINTED_LC").ok);
        ASSERT_TRUE(db.execute("DROP PROCEDURE GET_TODAY_BATCHS_LC").ok);
    }
    EXPECT_TRUE(runAllSteps());
    ASSERT_TRUE(m_db.open(m_location).ok);
    EXPECT_TRUE(has("procedure", "GET_TODAY_BATCHS_LC"));
    EXPECT_TRUE(has("procedure", "SET_PRINTED_LC"));
}

TEST_F(schema_updater_test, every_lost_object_comes_back_alone)
{
    ASSERT_TRUE(runAllSteps());
    const struct {
        const char* type;
        const char* name;
        const char* drop;
    } cases[] = {
        {"index", "I_EXTERNAL_REPORT_LC_LABID", "DROP INDEX I_EXTERNAL_REPORT_LC_LABID"},
        {"index", "I_EXTERNAL_REPORT_LC_WDATE", "DROP INDEX I_EXTERNAL_REPORT_LC_WDATE"},
        {"trigger", "EXTERNAL_REPORT_LC_NEW", "DROP TRIGGER EXTERNAL_REPORT_LC_NEW"},
        {"procedure", "ADD_REPORT_LC", "DROP PROCEDURE ADD_REPORT_LC"},
        {"procedure", "ADD_PATIENT_LC", "DROP PROCEDURE ADD_PATIENT_LC"},
        {"procedure", "GET_TODAY_BATCHS_LC", "DROP PROCEDURE GET_TODAY_BATCHS_LC"},
        {"procedure", "SET_PRINTED_LC", "DROP PROCEDURE SET_PRINTED_LC"},
        {"index", "I_REPORT_HISTORY_KEY", "DROP INDEX I_REPORT_HISTORY_KEY"},
        {"trigger", "EXTERNAL_REPORT_HISTORY_GONE", "DROP TRIGGER EXTERNAL_REPORT_HISTORY_GONE"},
        {"trigger", "EXTERNAL_REPORT_LC_HISTORY_GONE", "DROP TRIGGER EXTERNAL_REPORT_LC_HISTORY_GONE"},
        {"index", "I_REPORT_CLAIM_KEY", "DROP INDEX I_REPORT_CLAIM_KEY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db.execute(c.drop).ok);
        ASSERT_FALSE(has(c.type, c.name));
        SchemaUpdater updater(m_location);
        EXPECT_TRUE(updater.runAllSteps().ok);
        EXPECT_EQ(updater.created(), QStringList{QString::fromLatin1(c.type) + ' ' + c.name});
        reopen();
        EXPECT_TRUE(has(c.type, c.name));
    }
}

TEST_F(schema_updater_test, a_store_that_lost_set_printed_lc_can_mark_reference_reports_again)
{
    ASSERT_TRUE(runAllSteps());
    ASSERT_TRUE(m_db.execute("DROP PROCEDURE SET_PRINTED_LC").ok);
    EXPECT_TRUE(runAllSteps());
    reopen();
    ASSERT_TRUE(m_db.execute("INSERT INTO EXTERNAL_REPORT_LC (LABID, GENERICCODE) VALUES (7, 'CX')").ok);
    const StoreResult marked = m_db.executeProcedure("SET_PRINTED_LC", {7, "CX"});
    ASSERT_TRUE(marked.ok) << marked.message.toStdString();
    const QueryResult printed = m_db.select("SELECT PRINTED FROM EXTERNAL_REPORT_LC WHERE LABID = 7");
    ASSERT_TRUE(printed.ok);
    EXPECT_FALSE(printed.rows.rows[0][0].isNull());
}

TEST_F(schema_updater_test, a_step_that_fails_says_so_every_time_and_leaves_the_stray_object)
{
    const struct {
        const char* what;
        const char* stray; // an object of the same name that is not the step's
        const char* named; // the failure names it
        QStringList createdFirst;
    } cases[] = {
        {"a view where the table belongs", "CREATE VIEW EXTERNAL_REPORT_LC (X) AS SELECT 1 FROM RDB$DATABASE",
         "table EXTERNAL_REPORT_LC", {}},
        {"a procedure without the parameters", "CREATE PROCEDURE ADD_PATIENT_LC AS BEGIN EXIT; END",
         "procedure ADD_PATIENT_LC",
         {"table EXTERNAL_REPORT_LC", "index I_EXTERNAL_REPORT_LC_LABID", "index I_EXTERNAL_REPORT_LC_WDATE",
          "trigger EXTERNAL_REPORT_LC_NEW", "procedure ADD_REPORT_LC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Connection db;
        const OpenOutcome opened = openDatabase(db, dir.path());
        ASSERT_TRUE(opened.ok);
        ASSERT_TRUE(db.execute(c.stray).ok);
        db.close();
        for (int run = 0; run < 2; ++run) {
            SchemaUpdater updater(opened.location);
            const StoreResult step = updater.runUpdateStep(1);
            EXPECT_FALSE(step.ok);
            EXPECT_TRUE(step.message.contains(c.named)) << step.message.toStdString();
            // Objects created before the failure stay; the next run adds nothing and fails the same way.
            EXPECT_EQ(updater.created(), run == 0 ? c.createdFirst : QStringList());
        }
    }
    // The stray procedure is the user's: it is reported, not replaced.
    QTemporaryDir dir;
    Connection db;
    const OpenOutcome opened = openDatabase(db, dir.path());
    ASSERT_TRUE(db.execute("CREATE PROCEDURE SET_PRINTED_LC (A INTEGER) AS BEGIN EXIT; END").ok);
    db.close();
    SchemaUpdater updater(opened.location);
    EXPECT_TRUE(updater.runUpdateStep(1).ok);
    EXPECT_FALSE(updater.runUpdateStep(2).ok);
    ASSERT_TRUE(db.open(opened.location).ok);
    const QueryResult parameters =
        db.select("SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = 'SET_PRINTED_LC'");
    ASSERT_TRUE(parameters.ok);
    EXPECT_EQ(parameters.rows.rows[0][0].toInt(), 1);
}
