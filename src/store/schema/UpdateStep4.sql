/* Print claims: a report is claimed here before it is printed, so that two programs on one store
   (two watchers, a watcher and the window) never print the same report. A claim names its owner
   (host and process) and its time; one whose process is gone or that is old counts as left over.
   Run when the store has no REPORT_CLAIM table. */

CREATE TABLE REPORT_CLAIM (
    CHANNEL VARCHAR(1) NOT NULL COLLATE NONE,
    LABID INTEGER NOT NULL,
    GENERICCODE VARCHAR(8) NOT NULL COLLATE NONE,
    OWNER VARCHAR(120) COLLATE NONE,
    CLAIMED TIMESTAMP
);

CREATE UNIQUE ASC INDEX I_REPORT_CLAIM_KEY ON REPORT_CLAIM (CHANNEL, LABID, GENERICCODE);
