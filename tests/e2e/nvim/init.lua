-- Neovim's built-in LSP client on brimoc's language server, as docs/guide.md
-- shows it: BASIC sources (*.bas) get the server. BRIMOC names the server's
-- command (a list) where it is not the brimoc on the PATH.
local cmd = vim.env.BRIMOC and vim.split(vim.env.BRIMOC, ' ', { trimempty = true }) or { 'brimoc', 'lsp' }
local client
vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
  pattern = '*.bas',
  callback = function(args)
    client = client or vim.lsp.start_client({ name = 'brimoc', cmd = cmd })
    vim.lsp.buf_attach_client(args.buf, client)
  end,
})
