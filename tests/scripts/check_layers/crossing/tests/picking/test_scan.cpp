#include "picking/scan_rules.h"
#include "support/scripted_prompt.h"
#include "test_scan.moc"
#include "station/station.h"
