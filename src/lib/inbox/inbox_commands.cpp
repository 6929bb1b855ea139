// Commands of the lead inbox and the site portal (the server's status:
// src/local_api/inbox_wiring.cpp).
#include "lib/bind.h"
#include "lib/inbox/lead_refusals.h"
#include "lib/inbox/leads.h"
#include "lib/inbox/site_portal.h"

namespace kovrel {
namespace {

// Each row ties a command name to a function, and the args after the function follow its
// parameters in order: State comes last for inbox_update_lead_status and first in the other rows.
// Several neighbours are texts of the same kind, so a swapped pair would put a value into the
// wrong parameter.
const CommandRow kInboxRows[] = {
    {"inbox_list_leads", bind<inbox_list_leads, arg::State, arg::OptText<"centerId">,
                              arg::OptInt<"limit">, arg::OptText<"beforeLeadId">>},
    {"inbox_lead_counts", bind<inbox_lead_counts, arg::State, arg::OptText<"centerId">>},
    {"inbox_lead_refusals", bind<inbox_lead_refusals, arg::State>},
    {"inbox_update_lead_status",
     bind<inbox_update_lead_status, arg::Text<"leadId">, arg::Text<"status">, arg::State>},
    {"site_portal_get", bind<site_portal_get, arg::State>},
    {"site_portal_ensure",
     bind<site_portal_ensure, arg::State, arg::Text<"organizationName">, arg::Text<"centerId">>},
    {"site_portal_update",
     bind<site_portal_update, arg::State, arg::OptText<"inboxLogin">, arg::OptText<"inboxPassword">,
          arg::OptInt<"iconostasisColumns">, arg::OptText<"consultBookingUrl">,
          arg::OptText<"bookingMode">, arg::OptText<"publicSiteOrigin">,
          arg::OptText<"sitePagePathsJson">, arg::OptText<"leadsExportWebhookUrl">>},
};

}  // namespace

// The span points into the static table above and owns nothing, so it stays valid for the whole
// run.
std::span<const CommandRow> commands::inbox_rows() { return kInboxRows; }

}  // namespace kovrel
