-- wrk script of the inbox load test: each thread posts leads with names
-- unique to the run until it has `quota` answers, then stops and appends a
-- line to $KOVREL_LOAD_OUT.done (the driver ends wrk once every thread has).
-- `done` writes the figures and every answer ("status lead_id") to
-- $KOVREL_LOAD_OUT.
local threads = {}

function setup(thread)
  thread:set("tid", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  quota = tonumber(args[1])
  run = args[2] or "run"
  sent, answered = 0, 0
  answers = {}
  answer_text = nil
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/json"
end

function request()
  sent = sent + 1
  local body = string.format(
    '{"name":"%s-%d-%d","contact":"+7 900 000-00-00","center_id":"bench",' ..
    '"source":"load","intake_summary":{"n":%d,"topic":"nagruzka"},"history":"  bench  "}',
    run, tid, sent, sent)
  return wrk.format(nil, nil, nil, body)
end

function response(status, headers, body)
  answered = answered + 1
  answers[answered] = status .. " " .. (body:match('"lead_id":"([%x%-]+)"') or "-")
  if answered >= quota and answer_text == nil then
    answer_text = table.concat(answers, "\n")
    local marker = assert(io.open(os.getenv("KOVREL_LOAD_OUT") .. ".done", "a"))
    marker:write(tid, "\n")
    marker:close()
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local out = assert(io.open(os.getenv("KOVREL_LOAD_OUT"), "w"))
  out:write(string.format("summary %d %d %d %d %d\n", summary.requests, summary.duration,
    summary.errors.connect + summary.errors.read + summary.errors.write, summary.errors.timeout,
    summary.errors.status))
  out:write(string.format("latency_us %d %d %d %d\n", latency:percentile(50),
    latency:percentile(90), latency:percentile(99), latency.max))
  for _, t in ipairs(threads) do
    local text = t:get("answer_text")
    if text == nil then
      out:write("incomplete\n")
    else
      out:write(text, "\n")
    end
  end
  out:close()
end
