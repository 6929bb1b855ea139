// The label columns of a case (table case_labels): what the case list, the
// person cards and the dashboards show of each case, kept beside it by the
// triggers of the cases table, so those lists read short rows instead of
// every case's artifacts text. The triggers take the labels from the
// artifacts through the SQL function case_label(artifacts, part):
//   0  the title (situation_title, trimmed; empty when unset),
//   1  the kind (situation_kind, trimmed),
//   2  the record kind (record_kind, as stored),
//   3  a registry subject's stored name: the raw JSON text of its
//      registry_profile's full_name member; NULL when absent or when the
//      case is no registry subject,
// each as artifact_labels reads them (lib/cases/artifact_labels.h).
#pragma once

#include "core/sqlite.h"

namespace kovrel {

SqlFunction case_label_function();

}  // namespace kovrel
