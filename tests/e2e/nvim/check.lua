-- What the test looks at in Neovim once the source is open: the
-- diagnostics the server published (an error and a warning, each with its
-- code), a hover on a keyword, the error gone once the text is fixed, go to
-- definition on a label, a rename of it (and one refused), and no
-- diagnostics once the warning is fixed too.
-- Says FAIL and quits with an error status on the first thing that is not as
-- it should be.
local function fail(what)
  io.stderr:write('FAIL: ' .. what .. '\n')
  vim.cmd('cquit 1')
end

local function diagnostics(severity)
  return vim.diagnostic.get(0, severity and { severity = severity } or nil)
end

-- The warnings, as "code line:column-end_column" from 0, in line order.
local function expect_warnings(expected)
  local w = diagnostics(vim.diagnostic.severity.WARN)
  table.sort(w, function(a, b) return a.lnum < b.lnum end)
  local said = {}
  for _, d in ipairs(w) do
    if d.source ~= 'brimo' then fail('a warning from ' .. vim.inspect(d)) end
    said[#said + 1] = string.format('%s %d:%d-%d', d.code, d.lnum, d.col, d.end_col)
  end
  if table.concat(said, ', ') ~= table.concat(expected, ', ') then
    fail('the warnings: ' .. vim.inspect(w))
  end
end

-- The error on line 3 (GOTO lop), and the warnings: the label that nothing
-- uses yet, the pin on line 2 (HIGH 9).
if not vim.wait(10000, function() return #diagnostics() > 0 end, 50) then
  fail('no diagnostics came')
end
local e = diagnostics(vim.diagnostic.severity.ERROR)
if #e ~= 1 or e[1].message ~= 'Unknown symbol' or e[1].code ~= 'unknown-symbol' or e[1].lnum ~= 2
    or e[1].col ~= 7 or e[1].end_col ~= 10 or e[1].source ~= 'brimo' then
  fail('the error: ' .. vim.inspect(e))
end
expect_warnings({ 'unused-label 0:0-4', 'pin-range 1:7-8' })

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

-- The fix: lop becomes loop; the error goes and the label is used, the
-- pin's warning stays.
vim.api.nvim_buf_set_text(0, 2, 7, 2, 10, { 'loop' })
if not vim.wait(10000, function() return #diagnostics(vim.diagnostic.severity.ERROR) == 0 end, 50) then
  fail('the error stayed: ' .. vim.inspect(diagnostics()))
end
expect_warnings({ 'pin-range 1:7-8' })

-- Go to definition on the label in GOTO loop: the cursor lands on the
-- label's definition, line 1, column 1.
vim.api.nvim_win_set_cursor(0, { 3, 9 })
vim.lsp.buf.definition()
if not vim.wait(10000, function()
      local at = vim.api.nvim_win_get_cursor(0)
      return at[1] == 1 and at[2] == 0
    end, 50) then
  fail('go to definition left the cursor at ' .. vim.inspect(vim.api.nvim_win_get_cursor(0)))
end

-- Rename the label from its use: the definition and the use change.
vim.api.nvim_win_set_cursor(0, { 3, 9 })
vim.lsp.buf.rename('again')
local renamed = { 'again: PAUSE 100', '  HIGH 9', '  GOTO again' }
local function lines() return vim.api.nvim_buf_get_lines(0, 0, -1, false) end
if not vim.wait(10000, function() return vim.deep_equal(lines(), renamed) end, 50) then
  fail('the rename left ' .. vim.inspect(lines()))
end
-- A keyword is refused (Neovim shows the server's reason, which the shell
-- script looks for) and the text stays as it is.
vim.api.nvim_win_set_cursor(0, { 2, 3 })
vim.lsp.buf.rename('lamp')
vim.wait(500, function() return false end, 50)
if not vim.deep_equal(lines(), renamed) then fail('a refused rename changed ' .. vim.inspect(lines())) end

-- Pin 9 becomes pin 0: nothing is left to say.
vim.api.nvim_buf_set_text(0, 1, 7, 1, 8, { '0' })
if not vim.wait(10000, function() return #diagnostics() == 0 end, 50) then
  fail('the diagnostics stayed: ' .. vim.inspect(diagnostics()))
end
io.stdout:write('checked\n')
vim.cmd('qall!')
