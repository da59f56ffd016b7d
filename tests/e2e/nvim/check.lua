-- What the test looks at in Neovim once the source is open: the
-- diagnostics the server published, a hover on a keyword, and the
-- diagnostics cleared once the text is fixed. Says FAIL and quits with an
-- error status on the first thing that is not as it should be.
local function fail(what)
  io.stderr:write('FAIL: ' .. what .. '\n')
  vim.cmd('cquit 1')
end

local function diagnostics()
  return vim.diagnostic.get(0)
end

-- The server's diagnostics for the error on line 3 (GOTO lop).
if not vim.wait(10000, function() return #diagnostics() > 0 end, 50) then
  fail('no diagnostics came')
end
local d = diagnostics()
if #d ~= 1 then fail('diagnostics: ' .. vim.inspect(d)) end
if d[1].message ~= 'Unknown symbol' or d[1].lnum ~= 2 or d[1].col ~= 7 or d[1].end_col ~= 10
    or d[1].severity ~= vim.diagnostic.severity.ERROR or d[1].source ~= 'brimo' then
  fail('the diagnostic: ' .. vim.inspect(d[1]))
end

-- Hover on HIGH (line 2, column 3).
local replies = vim.lsp.buf_request_sync(0, 'textDocument/hover', {
  textDocument = vim.lsp.util.make_text_document_params(),
  position = { line = 1, character = 3 },
}, 5000)
local value
for _, reply in pairs(replies or {}) do
  if reply.result then value = reply.result.contents.value end
end
if not value or not value:find('HIGH pin', 1, true)
    or not value:find('drives it high', 1, true) then
  fail('the hover: ' .. vim.inspect(replies))
end

-- The fix: lop becomes loop; the diagnostics go.
vim.api.nvim_buf_set_text(0, 2, 7, 2, 10, { 'loop' })
if not vim.wait(10000, function() return #diagnostics() == 0 end, 50) then
  fail('the diagnostics stayed: ' .. vim.inspect(diagnostics()))
end
io.stdout:write('checked\n')
vim.cmd('qall!')
